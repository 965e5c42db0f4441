#!/bin/sh
# A stand-in for the engine in stderr.txt: one line on standard error, then
# its input read to the end and exit status 1, as the engine ends.
echo "a line on standard error" >&2
cat > /dev/null
exit 1

#!/bin/sh
# A stand-in for the engine in lines.txt: thinking lines of a search with two
# lines a depth, each depth with another fault, then its input read to the
# end and exit status 1, as the engine ends.
cat <<'END'
info depth 1 multipv 1 score cp 20 pv e2e4
info depth 1 multipv 2 score cp 10 pv d2d4
info depth 1 multipv 3 score cp 5 pv c2c4
info depth 2 multipv 1 score cp 20 pv e2e4
info depth 2 multipv 2 score cp 10 pv e2e4
info depth 3 multipv 1 score cp 10 pv e2e4
info depth 3 multipv 2 score cp 20 pv d2d4
info depth 4 multipv 2 score cp 20 pv e2e4
info depth 4 multipv 1 score cp 10 pv d2d4
info depth 5 multipv 1 score cp 20 pv e2e4
info depth 5 multipv 2 score cp 10 pv d2d4
info depth 1 multipv 1 score cp 20 pv e2e4
info depth 1 multipv 2 score cp 10 pv d2d4
done
end
END
cat > /dev/null
exit 1

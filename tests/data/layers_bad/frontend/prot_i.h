// A boundary header that includes nothing of the project: allowed.
#pragma once
#include <atomic>

#include "bin_test_support.h"

// Gives every test process a personality prefix of its own (registry hives, temporary folder),
// removed again when the process ends.
#include "PrefixFolder.h"

namespace {

PrefixFolder g_freshPrefix("vorn-test");

}  // namespace

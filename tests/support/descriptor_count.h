// How many descriptors the test process holds open, for tests that a layer
// leaks none.
#pragma once

namespace kordu::testing {

// The open descriptors of this process; -1 when /proc cannot tell.
int openDescriptorCount();

}  // namespace kordu::testing

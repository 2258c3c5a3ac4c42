// One libFuzzer harness: FACET_FUZZ_TARGET names its target in Targets.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  facet::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  facet::fuzz::FACET_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

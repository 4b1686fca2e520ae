#include "platform/backend.h"

namespace pc {

std::unique_ptr<Backend> MakeWindowBackend(const std::string&, std::string& error) {
  error = "this build has no window backend yet";
  return nullptr;
}

}  // namespace pc

#include "session/session.h"

namespace tevarro {

Session::Session(HostServices host_services, std::string dir)
    : host(host_services), data_dir(std::move(dir)), file_dialogs(*host.dialogs, settings)
// [initialisers: each subsystem adds its member's initialiser here, in declaration order]
{
  // [wiring: each subsystem connects its hooks here, in its own marked block]
}

Session::~Session() = default;

}  // namespace tevarro

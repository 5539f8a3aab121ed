#include "session/session.h"

namespace tevarro {

Session::Session(HostServices host_services, std::string dir) : host(host_services), data_dir(std::move(dir)) {}

Session::~Session() = default;

}  // namespace tevarro

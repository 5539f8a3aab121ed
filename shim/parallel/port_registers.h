#pragma once
// TEMPORARY stand-in until the port access work is merged; deleted then.
#include <cstdint>
namespace tevarro::lpt {
constexpr std::uint16_t kData = 0, kStatus = 1, kControl = 2, kExtendedBlock = 0x400, kExtendedControl = 0x402;
namespace status { constexpr std::uint8_t kFault = 0x08, kSelect = 0x10, kPaperError = 0x20, kAck = 0x40, kBusy = 0x80; }
namespace control { constexpr std::uint8_t kStrobe = 0x01, kAutoFeed = 0x02, kInit = 0x04, kSelectIn = 0x08, kIrqEnable = 0x10, kDirection = 0x20; }
}

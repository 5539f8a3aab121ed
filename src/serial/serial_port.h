#pragma once
// The serial port as the core needs it. platform/ implements it with QSerialPort; tests and the
// command line may use the same implementation on a pseudo-terminal.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tevarro {

enum class Parity { None, Even, Odd, Mark, Space };
enum class FlowControl { None, Software, Hardware };

// The six user parameters. Fixed ones (DTR on, RTS by flow control, 2048-byte buffers) are the
// implementation's business.
struct SerialParameters {
  std::string port_name;
  int baud = 9600;
  int data_bits = 7;
  Parity parity = Parity::Odd;
  int stop_bits = 1;
  FlowControl flow = FlowControl::Software;
};

struct SerialPortInfo {
  std::string name;         // device path, e.g. /dev/ttyUSB0
  std::string description;  // e.g. the adapter's maker and product, may be empty
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the port with the given parameters; false with a user-readable reason on failure.
  virtual bool Open(const SerialParameters& parameters, std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Applies parameters to an open port (or remembers them for the next open).
  virtual bool Configure(const SerialParameters& parameters, std::string& error) = 0;
  // Writes the bytes as they are; false with the reason on failure.
  virtual bool Write(std::string_view bytes, std::string& error) = 0;
  // Called on the user-interface thread with each chunk of received characters.
  virtual void SetReceiveHandler(std::function<void(std::string_view)> handler) = 0;
  // The ports present on the system, sorted by name.
  virtual std::vector<SerialPortInfo> AvailablePorts() const = 0;
};

}  // namespace tevarro

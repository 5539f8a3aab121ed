// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_serial_port.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include "shell/own_texts.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Received data waits here until the event loop hands it over; the decoder's replies are short.
constexpr qint64 kReadBufferSize = 2048;

QSerialPort::DataBits ToQt(int data_bits) {
  switch (data_bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
  }
}

QSerialPort::Parity ToQt(Parity parity) {
  switch (parity) {
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    case Parity::None: break;
  }
  return QSerialPort::NoParity;
}

QSerialPort::FlowControl ToQt(FlowControl flow) {
  switch (flow) {
    case FlowControl::Software: return QSerialPort::SoftwareControl;
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::None: break;
  }
  return QSerialPort::NoFlowControl;
}

std::string GroupName(gid_t gid) {
  if (const group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

bool SameLineSettings(const SerialParameters& a, const SerialParameters& b) {
  return a.port_name == b.port_name && a.baud == b.baud && a.data_bits == b.data_bits && a.parity == b.parity &&
         a.stop_bits == b.stop_bits && a.flow == b.flow;
}

}  // namespace

std::string SerialDevicePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  return "/dev/" + name;
}

OpenError ClassifyOpenError(const std::string& device, QSerialPort::SerialPortError qt_error,
                            const std::string& system_detail) {
  OpenError e;
  e.device = device;
  e.system_text = system_detail;
  struct stat st{};
  if (::stat(device.c_str(), &st) != 0 || qt_error == QSerialPort::DeviceNotFoundError) {
    e.reason = OpenFailure::NotFound;
  } else if (!S_ISCHR(st.st_mode)) {
    e.reason = OpenFailure::NotASerialPort;
  } else if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    e.reason = OpenFailure::Permission;
    e.group = GroupName(st.st_gid);
  } else if (qt_error == QSerialPort::PermissionError) {
    // Readable and writable, yet refused: another program holds it (exclusive open or lock file).
    e.reason = OpenFailure::InUse;
  } else {
    e.reason = OpenFailure::Other;
  }
  return e;
}

QtSerialPort::QtSerialPort() {
  port_.setReadBufferSize(kReadBufferSize);
  QObject::connect(&port_, &QSerialPort::readyRead, [this] { OnReadyRead(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) { OnError(e); });
}

QtSerialPort::~QtSerialPort() {
  handler_ = nullptr;
  error_handler_ = nullptr;
  port_.close();
}

void QtSerialPort::ApplyBeforeOpen(const SerialParameters& p) {
  // Set while closed: the values are then applied in one go by open(). A pseudo-terminal refuses
  // 7 data bits or a parity given to it once open ("Invalid argument"), though it takes them here.
  port_.setPortName(QString::fromStdString(SerialDevicePath(p.port_name)));
  port_.setBaudRate(p.baud);
  port_.setDataBits(ToQt(p.data_bits));
  port_.setParity(ToQt(p.parity));
  port_.setStopBits(p.stop_bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  port_.setFlowControl(ToQt(p.flow));
}

void QtSerialPort::SetControlLines() {
  // DTR on; RTS off unless the hardware handshake drives it. A pseudo-terminal has no control
  // lines ("Inappropriate ioctl for device"): that is a property of the port, not an error.
  port_.setDataTerminalReady(true);
  if (parameters_.flow != FlowControl::Hardware) port_.setRequestToSend(false);
  port_.clearError();
}

bool QtSerialPort::Open(const SerialParameters& parameters, OpenError& error) {
  if (port_.isOpen()) port_.close();
  parameters_ = parameters;
  ApplyBeforeOpen(parameters);
  if (!port_.open(QIODevice::ReadWrite)) {
    error = ClassifyOpenError(SerialDevicePath(parameters.port_name), port_.error(),
                              port_.errorString().toStdString());
    port_.clearError();
    return false;
  }
  SetControlLines();
  return true;
}

void QtSerialPort::Close() {
  port_.close();
  port_.clearError();
}

bool QtSerialPort::IsOpen() const { return port_.isOpen(); }

bool QtSerialPort::Configure(const SerialParameters& parameters, Message& error) {
  if (!port_.isOpen()) {
    parameters_ = parameters;
    ApplyBeforeOpen(parameters);
    return true;
  }
  if (SameLineSettings(parameters, parameters_)) return true;
  // Reopened with the new values rather than changed in place: every port, pseudo-terminals
  // included, takes its line settings at open without complaint.
  OpenError open_error;
  if (Open(parameters, open_error)) return true;
  error = OpenFailureText(open_error);
  return false;
}

bool QtSerialPort::Write(std::string_view bytes, Message& error) {
  if (!port_.isOpen()) {
    error = Message(OwnText::SerialPortNotOpen);
    return false;
  }
  const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) {
    error = Message(OwnText::SerialWriteFailed,
                    {PrintablePath(SerialDevicePath(parameters_.port_name)), port_.errorString().toStdString()});
    port_.clearError();
    return false;
  }
  return true;
}

void QtSerialPort::SetReceiveHandler(std::function<void(std::string_view)> handler) { handler_ = std::move(handler); }

void QtSerialPort::OnReadyRead() {
  const QByteArray chunk = port_.readAll();
  if (chunk.isEmpty() || !handler_) return;
  handler_(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
}

std::vector<SerialPortInfo> QtSerialPort::AvailablePorts() const { return ListSerialPorts(); }

void QtSerialPort::SetErrorHandler(std::function<void(const Message& message)> handler) {
  error_handler_ = std::move(handler);
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  // A device that is gone keeps reporting itself readable: left open, the port would spin the
  // event loop until the reply time-out, which then blames the decoder.
  // A hung-up pseudo-terminal reads as a read error, a removed adapter as a resource error.
  if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen()) return;
  const std::string device = SerialDevicePath(parameters_.port_name);
  port_.close();
  port_.clearError();
  if (error_handler_) {
    error_handler_(Message(OwnText::PortWentAway, {PrintablePath(device)}));
  }
}

std::vector<SerialPortInfo> ListSerialPorts() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    std::string description = info.manufacturer().toStdString();
    const std::string product = info.description().toStdString();
    if (!product.empty() && description.find(product) == std::string::npos)
      description += (description.empty() ? "" : " ") + product;
    ports.push_back({info.systemLocation().toStdString(), description});
  }
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return ports;
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/serial_eeprom.h"

namespace tevarro {

// Borrows the editor's image for one transfer: Read saves the cells, clears them and starts it;
// the finished handler copies the bytes out, restores the cells, then calls done. A nonzero
// connection_ marks a read still pending.
TransferSerialEeprom::~TransferSerialEeprom() {
  if (connection_ != 0) transfer_.finished.Disconnect(connection_);
}

void TransferSerialEeprom::PutImageBack() {
  for (int a = 0; a < EepromImage::kSize; ++a) image_.SetCell(a, saved_[static_cast<std::size_t>(a)]);
}

void TransferSerialEeprom::Read(BusyOwner within, OperationContext& ctx, Done done) {
  for (int a = 0; a < EepromImage::kSize; ++a) saved_[static_cast<std::size_t>(a)] = image_.Cell(a);
  // Rows that do not arrive must not pass for the decoder's: the image starts erased.
  image_.ClearEepromGrid();
  done_ = std::move(done);
  connection_ = transfer_.finished.Connect([this](const EepromTransferResult& r) {
    transfer_.finished.Disconnect(connection_);
    connection_ = 0;
    const auto bytes = image_.EepromBytes();
    PutImageBack();
    // Moved to a local first, so done_ is free if the callback starts another Read.
    Done done = std::move(done_);
    done(r, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  });
  EepromTransferRequest request;
  request.direction = EepromDirection::Read;
  request.range = EepromLength::All;
  request.within = within;
  // If finished fired inside a failing Start, connection_ is already 0 and done is not called
  // twice.
  if (!transfer_.Start(request, ctx) && connection_ != 0) {
    transfer_.finished.Disconnect(connection_);
    connection_ = 0;
    PutImageBack();
    Done failed = std::move(done_);
    failed(transfer_.last_result(), {});
  }
}

}  // namespace tevarro

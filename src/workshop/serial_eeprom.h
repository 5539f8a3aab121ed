// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup's EEPROM over the serial link: the EEPROM page's own transfer reading all 128 rows.
// That transfer reads into the page's image; the job wants the bytes for itself and leaves the
// editor as the technician had it, so the image is put back when the read is over.
#include <array>
#include <string>

#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "workshop/backup_job.h"

namespace tevarro {

class TransferSerialEeprom final : public SerialEeprom {
 public:
  TransferSerialEeprom(EepromTransfer& transfer, EepromImage& image) : transfer_(transfer), image_(image) {}
  ~TransferSerialEeprom() override;
  TransferSerialEeprom(const TransferSerialEeprom&) = delete;
  TransferSerialEeprom& operator=(const TransferSerialEeprom&) = delete;

  void Read(BusyOwner within, OperationContext& ctx, Done done) override;

 private:
  void PutImageBack();

  EepromTransfer& transfer_;
  EepromImage& image_;
  std::array<std::string, EepromImage::kSize> saved_;
  int connection_ = 0;
  Done done_;
};

}  // namespace tevarro

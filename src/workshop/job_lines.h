// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workshop record's lines for the JTAG page's writing operations: what was asked (source,
// range, file) and what came of it.
#include "eeprom/eeprom_transfer.h"
#include "jtag/jtag_requests.h"
#include "parallel/firmware_upload.h"
#include "shell/settings.h"
#include "workshop/job_record.h"

namespace tevarro {

// "Enviar": the memory the range went to (ram, flash1, flash2, eeprom) and the range.
JobLine JtagSendJobLine(const JtagSendRequest& request, const JtagSendResult& result, const Settings& settings);
// "Borrar Chip": the chip and its range.
JobLine ChipEraseJobLine(const ChipEraseRequest& request, const Result& result, const Settings& settings);

// "Escribir" of the EEPROM page over the serial link: the rows written.
JobLine EepromWriteJobLine(const EepromTransferResult& result);
// "Enviar" of the "Firmware (Paralelo+Serie)" page: the loader command, its address, the bytes.
JobLine UploadJobLine(const FirmwareUploadRequest& request, const FirmwareUploadResult& result);

}  // namespace tevarro

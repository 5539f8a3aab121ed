// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "eeprom/eeprom_transfer.h"
#include "transfer_rig.h"

namespace tevarro {
namespace {

using testing::TransferRig;

const std::string kRetryLimitText = "Se ha llegado al limite de reintentos. \n\rContacte con el autor de este programa.";
const std::string kVerifyRetryLimitText = "Se ha llegado al límite de reintentos. \n\rContacte con el autor de este programa.";

std::string RowOf(const std::string& command) { return command.substr(4, 2); }

TEST(EepromTransfer, ReadAllFillsTheImageAndReportsSuccess) {
  TransferRig rig;
  bool editor_shown = false;
  rig.transfer.show_hex_editor.Connect([&] { editor_shown = true; });
  int decoded = 0;
  rig.fields.decoded.Connect([&] { ++decoded; });
  rig.transfer.StartRead();
  EXPECT_TRUE(editor_shown);
  EXPECT_FALSE(rig.work_tabs.Enabled());
  ASSERT_EQ(rig.port.written().size(), 1u);
  EXPECT_EQ(rig.port.written()[0], "%EE?00010F1");
  EXPECT_EQ(rig.link.operation_kind(), OperationKind::EepromReadAll);
  EXPECT_EQ(rig.transfer.status().task, "Recibe");
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 128u);
  EXPECT_EQ(rig.port.written().back(), AppendCommandChecksum("%EE?7F010"));
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
  EXPECT_EQ(rig.dialogs.shown.back().kind, "information");
  EXPECT_EQ(rig.dialogs.LastText(), "¡ Eeprom leída con éxito !");
  EXPECT_TRUE(rig.work_tabs.Enabled());
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(rig.fields.ShownText(FieldId::Country), "ESP");
  EXPECT_EQ(rig.transfer.status().task, "");
  EXPECT_EQ(rig.transfer.status().progress, 0);
  EXPECT_EQ(rig.transfer.CurrentRow(), 0);
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::Success);
  // Commands and replies reach both logs, replies without their carriage return.
  EXPECT_EQ(rig.eeprom_log.Lines().size(), 256u);
  EXPECT_EQ(rig.terminal_log.Lines().size(), 256u);
  EXPECT_EQ(rig.eeprom_log.Lines()[1].substr(0, 4), "$EE=");
  EXPECT_EQ(rig.eeprom_log.Lines()[1], rig.terminal_log.Lines()[1]);
  EXPECT_EQ(LogLineText(rig.eeprom_log.Lines()[1]), AppendCommandChecksum("$EE=" + rig.MemoryRow(0)));
}

struct LengthCase {
  EepromLength length;
  int selected_row;  // EEPROM row under the cursor
  std::vector<int> rows;
  int progress_max;
};

class Lengths : public ::testing::TestWithParam<std::tuple<EepromDirection, LengthCase>> {};

TEST_P(Lengths, EachTransferCoversItsRows) {
  auto [direction, c] = GetParam();
  TransferRig rig;
  if (direction != EepromDirection::Read) {
    for (int r = 0; r < 128; ++r) rig.image.SetRowText(r, std::string(30, '0') + IntToHex(static_cast<std::uint64_t>(r), 2));
  }
  rig.image.SelectRow(c.selected_row);
  rig.transfer.SetLength(c.length);
  int max_seen = -1;
  rig.transfer.status_changed.Connect([&] {
    if (rig.transfer.running()) max_seen = rig.transfer.status().progress_max;
  });
  rig.transfer.Start(direction);
  rig.Pump();
  std::vector<int> rows;
  for (const auto& command : rig.port.written()) rows.push_back(static_cast<int>(HexToInt64(RowOf(command))));
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(max_seen, c.progress_max);
  static const char* kSuccess[] = {"¡ Eeprom leída con éxito !", "¡ Eeprom escrita con éxito !",
                                   "¡ Verificación completada !\n\rLos resultados se encuentran en el log."};
  EXPECT_EQ(rig.dialogs.LastText(), kSuccess[static_cast<int>(direction)]);
  for (int r : c.rows) {
    if (direction == EepromDirection::Write) {
      EXPECT_EQ(rig.MemoryRow(r), rig.ImageRow(r));
    } else if (direction == EepromDirection::Read) {
      EXPECT_EQ(rig.ImageRow(r), rig.MemoryRow(r));
    }
  }
  if (direction == EepromDirection::Verify) {
    EXPECT_EQ(rig.transfer.differing_rows(), static_cast<int>(c.rows.size()));
  }
}

std::vector<int> Range(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    All, Lengths,
    ::testing::Combine(::testing::Values(EepromDirection::Read, EepromDirection::Write, EepromDirection::Verify),
                       ::testing::Values(LengthCase{EepromLength::All, 0, Range(128), 127},
                                         LengthCase{EepromLength::Low, 0, Range(11), 10},
                                         // The cursor on the row whose header reads 040.
                                         LengthCase{EepromLength::SelectedRow, 4, {4}, 127})));

TEST(EepromTransfer, OneErrorReplyRepeatsTheRowOnce) {
  TransferRig rig;
  rig.Pump();
  rig.transfer.StartRead();
  rig.Pump(5);
  rig.monitor.faults.error_replies = 1;
  rig.Pump(1);
  EXPECT_EQ(rig.transfer.status().errors, "1");
  EXPECT_EQ(rig.transfer.ErrorCount(), 1);
  rig.Pump(1);
  EXPECT_EQ(rig.transfer.ErrorCount(), 0);
  EXPECT_EQ(rig.transfer.status().errors, "1") << "a good reply does not clear the count shown";
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 129u);
  EXPECT_EQ(rig.port.written()[5], rig.port.written()[6]);
  EXPECT_EQ(rig.dialogs.LastText(), "¡ Eeprom leída con éxito !");
}

class RetryLimit : public ::testing::TestWithParam<EepromDirection> {};

TEST_P(RetryLimit, TenErrorRepliesEndTheTransferAndKeepTheRowsDone) {
  const EepromDirection direction = GetParam();
  TransferRig rig;
  rig.transfer.Start(direction);
  rig.Pump(3);
  rig.monitor.faults.error_replies = 10;
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 13u);
  for (std::size_t i = 3; i < 13; ++i) EXPECT_EQ(RowOf(rig.port.written()[i]), "03");
  EXPECT_EQ(rig.dialogs.shown.back().kind, "error");
  EXPECT_EQ(rig.dialogs.LastText(), direction == EepromDirection::Verify ? kVerifyRetryLimitText : kRetryLimitText);
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::RetryLimit);
  EXPECT_TRUE(rig.work_tabs.Enabled());
  if (direction == EepromDirection::Read) {
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rig.ImageRow(r), rig.MemoryRow(r));
    EXPECT_EQ(rig.ImageRow(3), std::string(32, 'F'));
  }
  if (direction == EepromDirection::Write) {
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rig.MemoryRow(r), std::string(32, 'F'));
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, RetryLimit,
                         ::testing::Values(EepromDirection::Read, EepromDirection::Write, EepromDirection::Verify));

TEST(EepromTransfer, ASingleRowIsRetriedLikeTheOthers) {
  for (int errors : {2, 10}) {
    TransferRig rig;
    rig.image.SelectRow(0x20);
    rig.transfer.SetLength(EepromLength::SelectedRow);
    rig.monitor.faults.error_replies = errors;
    rig.transfer.StartRead();
    rig.Pump();
    EXPECT_EQ(rig.port.written().size(), errors == 10 ? 10u : 3u);
    EXPECT_EQ(rig.dialogs.LastText(), errors == 10 ? kRetryLimitText : "¡ Eeprom leída con éxito !");
    EXPECT_EQ(rig.ImageRow(0x20), errors == 10 ? std::string(32, 'F') : rig.MemoryRow(0x20));
  }
}

TEST(EepromTransfer, VerifyComparesCaseSensitively) {
  TransferRig rig;
  rig.image.FillEepromGrid(rig.memories.eeprom.data(), 0, 2048);
  rig.image.SelectRow(0x06);  // holds the country's check pair B9 46
  rig.transfer.SetLength(EepromLength::SelectedRow);
  rig.transfer.StartVerify();
  std::string reply = "$EE=" + rig.MemoryRow(6);
  auto b9 = reply.find("B9");
  ASSERT_NE(b9, std::string::npos);
  reply[b9] = 'b';
  // The monitor takes the command without answering; the reply comes by hand.
  rig.monitor.faults.no_reply = true;
  rig.Pump();
  rig.monitor.faults.no_reply = false;
  rig.port.Deliver(reply + "\r");
  EXPECT_EQ(rig.eeprom_log.Lines().back(), "¡ Esta línea no es igual que la original !");
  EXPECT_EQ(rig.transfer.differing_rows(), 1);

  rig.transfer.StartVerify();
  rig.Pump();
  EXPECT_EQ(rig.eeprom_log.Lines().back(), "Línea verificada.");
  EXPECT_EQ(rig.transfer.differing_rows(), 0);
}

TEST(EepromTransfer, WriteChecksTheImageFirst) {
  TransferRig rig;
  rig.image.SetCell(0x0A3, "X");
  rig.transfer.StartWrite();
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_TRUE(rig.work_tabs.Enabled());
  EXPECT_EQ(rig.dialogs.LastText(), "¡ La dirección 0A3 contiene un dato erroneo !");
  rig.image.ClearEepromGrid();
  rig.transfer.StartWrite();
  ASSERT_EQ(rig.port.written().size(), 1u);
  EXPECT_EQ(rig.port.written()[0].size(), 43u);
  EXPECT_EQ(rig.port.written()[0], "%EE=00010" + std::string(32, 'F') + "F3");
}

TEST(EepromTransfer, ATimeOutAbandonsTheTransferAndKeepsTheRowsRead) {
  TransferRig rig;
  int decoded = 0;
  rig.fields.decoded.Connect([&] { ++decoded; });
  rig.transfer.StartRead();
  rig.Pump(4);
  rig.monitor.faults.no_reply = true;
  rig.Pump();
  ASSERT_TRUE(rig.reply_timer().active);
  rig.reply_timer().Fire();
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::TimedOut);
  EXPECT_FALSE(rig.transfer.running());
  EXPECT_EQ(rig.transfer.status().address, "");
  EXPECT_EQ(rig.transfer.status().progress, 0);
  EXPECT_TRUE(rig.work_tabs.Enabled());
  EXPECT_EQ(decoded, 0);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text.rfind("¡ No hay respuesta", 0), 0u);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rig.ImageRow(r), rig.MemoryRow(r));
  // A late reply is logged and starts nothing.
  rig.port.Deliver("$EE=" + rig.MemoryRow(4) + "00\r");
  EXPECT_EQ(rig.ImageRow(4), std::string(32, 'F'));
  EXPECT_EQ(rig.port.written().size(), 5u);
  EXPECT_EQ(rig.eeprom_log.Lines().back().substr(0, 4), "$EE=");
}

TEST(EepromTransfer, StatusShowsAddressSpeedAndTimeLeft) {
  TransferRig rig;  // the virtual clock advances one second per reading
  std::vector<EepromStatus> seen;
  rig.transfer.status_changed.Connect([&] { seen.push_back(rig.transfer.status()); });
  rig.transfer.StartRead();
  EXPECT_EQ(rig.transfer.status().address, "000");
  rig.Pump(1);
  EXPECT_EQ(rig.transfer.status().address, "010");
  EXPECT_EQ(rig.transfer.status().progress, 1);
  EXPECT_EQ(rig.transfer.status().speed, "16.00b/s");
  EXPECT_EQ(rig.transfer.status().time_left, "128seg");
  rig.Pump(1);
  EXPECT_EQ(rig.transfer.status().speed, "16.00b/s");
  EXPECT_EQ(rig.transfer.status().time_left, "127seg");
  rig.Pump();
  EXPECT_EQ(seen.back().progress, 0);
  EXPECT_EQ(seen.back().speed, "");
}

TEST(EepromTransfer, SpeedFormat) {
  EXPECT_EQ(FormatTransferSpeed(0), "0.00");
  EXPECT_EQ(FormatTransferSpeed(95.123), "95.12");
  EXPECT_EQ(FormatTransferSpeed(1234.5678), "1234.60");  // five significant digits
  EXPECT_EQ(FormatTransferSpeed(12345.678), "12346.00");
}

}  // namespace
}  // namespace tevarro

namespace tevarro {
namespace {

// What the decoder's line can do to a transfer besides error replies: junk, and replies that
// stop short of their carriage return.
// Runs the transfer started on rig to its end, the reply to command number garbled (0-based)
// replaced by junk.
void RunWithOneJunkReply(TransferRig& rig, int garbled) {
  rig.Pump(garbled);
  rig.monitor.faults.garbage = true;
  rig.Pump(1);
  rig.monitor.faults.garbage = false;
  rig.Pump();
}

TEST(EepromTransferOnABadLine, AGarbageReplyIsKeptOutOfTheDecoder) {
  TransferRig rig;
  rig.transfer.StartRead();
  RunWithOneJunkReply(rig, 2);
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::Success);
  // The junk carried no row: the row was asked again and read right.
  EXPECT_EQ(rig.port.written().size(), 129u);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;

  // A verify retries the junk reply too, and finds no row differing.
  TransferRig verify;
  verify.image.FillEepromGrid(verify.memories.eeprom.data(), 0, 2048);
  verify.transfer.StartVerify();
  RunWithOneJunkReply(verify, 5);
  EXPECT_EQ(verify.transfer.differing_rows(), 0);
  EXPECT_EQ(verify.transfer.last_outcome(), TransferOutcome::Success);
}

TEST(EepromTransferOnABadLine, AHalfLineEndsByTheTimeOutAndTheNextTransferReadsClean) {
  TransferRig rig;
  rig.transfer.StartRead();
  rig.Pump(3);
  rig.monitor.faults.drop_carriage_return = true;
  rig.Pump(1);
  ASSERT_TRUE(rig.reply_timer().active) << "a reply without its carriage return keeps the time-out armed";
  EXPECT_TRUE(rig.transfer.running());
  // The interval from the command, then the margin a reply under way gets.
  rig.reply_timer().Fire();
  rig.reply_timer().Fire();
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::TimedOut);
  EXPECT_TRUE(rig.work_tabs.Enabled());
  EXPECT_EQ(rig.link.reply_buffer(), "");

  rig.monitor.faults.drop_carriage_return = false;
  rig.transfer.StartRead();
  rig.Pump();
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::Success);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
}

TEST(EepromTransferOnABadLine, RepliesInPiecesReadRightAndALoneCarriageReturnCostsOneRetry) {
  TransferRig rig;
  rig.monitor.faults.split_chunks = 3;
  rig.transfer.StartRead();
  rig.Pump(1);
  // A lone carriage return is no line: it stays and becomes the first character of the next
  // reply, whose digits then sit one place off. That reply carries no row, so the row is asked
  // again and read right.
  rig.port.Deliver("\r");
  rig.Pump();
  EXPECT_EQ(rig.transfer.last_outcome(), TransferOutcome::Success);
  EXPECT_EQ(rig.port.written().size(), 129u);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
}

}  // namespace
}  // namespace tevarro

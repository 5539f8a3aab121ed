// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "eeprom/eeprom_transfer.h"
#include "transfer_rig.h"

namespace tevarro {
namespace {

using testing::TransferRig;

// Runs EEPROM transfers against a simulated decoder and checks the commands sent, the bytes moved,
// the dialogs, the logs and the result. A transfer sends the command for one row, waits for the
// reply and goes on to the next row, repeating the row after an error reply or junk. Start sends
// the first command and Pump lets the monitor answer: with a number it handles that many commands,
// without one it goes on until none is waiting. Settings in monitor.faults affect the replies that
// follow, so they have to be changed between the right two calls to Pump.
const std::string kRetryLimitText = "Se ha llegado al limite de reintentos. \n\rContacte con el autor de este programa.";
// Differs from the text above in the accent of límite; a verify shows this one, a read or write
// the other.
const std::string kVerifyRetryLimitText = "Se ha llegado al límite de reintentos. \n\rContacte con el autor de este programa.";

// Read and write commands both carry the row's two hex digits at characters 4 and 5, after %EE? or
// %EE=.
std::string RowOf(const std::string& command) { return command.substr(4, 2); }

TEST(EepromTransfer, ReadAllFillsTheImageAndReportsSuccess) {
  TransferRig rig;
  bool editor_shown = false;
  rig.transfer.started.Connect([&](const EepromTransferRequest&) { editor_shown = true; });
  int decoded = 0;
  rig.fields.decoded.Connect([&] { ++decoded; });
  rig.Start(EepromDirection::Read);
  EXPECT_TRUE(editor_shown);
  EXPECT_TRUE(rig.busy.HeldBy(BusyOwner::EepromTransfer));
  // One command is out at a time. The replies checked further down carry data and a checksum but
  // no row number, so a reply can be matched to its row only because no second command is sent
  // before it arrives.
  ASSERT_EQ(rig.port.written().size(), 1u);
  EXPECT_EQ(rig.port.written()[0], "%EE?00010F1");
  EXPECT_EQ(rig.link.operation_kind(), OperationKind::EepromReadAll);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().task), "Recibe");
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 128u);
  EXPECT_EQ(rig.port.written().back(), AppendCommandChecksum("%EE?7F010"));
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
  EXPECT_EQ(rig.dialogs.shown.back().kind, "information");
  EXPECT_EQ(rig.dialogs.LastText(), "¡ Eeprom leída con éxito !");
  EXPECT_FALSE(rig.busy.Held());
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(rig.fields.ShownText(FieldId::Country), "ESP");
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().task), "");
  EXPECT_EQ(rig.transfer.status().progress, 0);
  EXPECT_EQ(rig.transfer.CurrentRow(), 0);
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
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
  // Gives each row its own number as content, row 0A ending in 0A, which the demonstration memory
  // doesn't hold. A write then visibly changes the memory, and a verify finds each row differing.
  if (direction != EepromDirection::Read) {
    for (int r = 0; r < 128; ++r) rig.image.SetRowText(r, std::string(30, '0') + IntToHex(static_cast<std::uint64_t>(r), 2));
  }
  rig.image.SelectRow(c.selected_row);
  rig.length = c.length;
  int max_seen = -1;
  rig.transfer.status_changed.Connect([&] {
    // The status is reset when the transfer ends and that is signalled too, so without this
    // condition the maximum of the reset status would replace the one to check.
    if (rig.transfer.running()) max_seen = rig.transfer.status().progress_max;
  });
  rig.Start(direction);
  rig.Pump();
  std::vector<int> rows;
  for (const auto& command : rig.port.written()) rows.push_back(static_cast<int>(HexToInt64(RowOf(command))));
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(max_seen, c.progress_max);
  // Indexed by the direction's value, so the texts have to stay in the order Read, Write, Verify.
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
    EXPECT_EQ(static_cast<int>(rig.result().differing_rows.size()), static_cast<int>(c.rows.size()));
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
  rig.Start(EepromDirection::Read);
  // Five rows are answered and the command for row 05 is out, so the error reply set next belongs
  // to that row.
  rig.Pump(5);
  rig.monitor.faults.error_replies = 1;
  rig.Pump(1);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().errors), "1");
  EXPECT_EQ(rig.transfer.ErrorCount(), 1);
  rig.Pump(1);
  // The counter goes back to zero with a good reply, so the limit is on errors in a row; the
  // figure in the status stays.
  EXPECT_EQ(rig.transfer.ErrorCount(), 0);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().errors), "1") << "a good reply does not clear the count shown";
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 129u);
  EXPECT_EQ(rig.port.written()[5], rig.port.written()[6]);
  EXPECT_EQ(rig.dialogs.LastText(), "¡ Eeprom leída con éxito !");
}

class RetryLimit : public ::testing::TestWithParam<EepromDirection> {};

// Three good replies leave the command for row 03 out. It is sent ten times in all, and the tenth
// error ends the transfer instead of repeating it: 3 + 10 = 13 commands. The rows before it keep
// what was read or written.
TEST_P(RetryLimit, TenErrorRepliesEndTheTransferAndKeepTheRowsDone) {
  const EepromDirection direction = GetParam();
  TransferRig rig;
  rig.Start(direction);
  rig.Pump(3);
  rig.monitor.faults.error_replies = 10;
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 13u);
  for (std::size_t i = 3; i < 13; ++i) EXPECT_EQ(RowOf(rig.port.written()[i]), "03");
  EXPECT_EQ(rig.dialogs.shown.back().kind, "error");
  EXPECT_EQ(rig.dialogs.LastText(), direction == EepromDirection::Verify ? kVerifyRetryLimitText : kRetryLimitText);
  EXPECT_EQ(rig.result().ending, EepromEnding::RetryLimit);
  EXPECT_FALSE(rig.busy.Held());
  if (direction == EepromDirection::Read) {
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rig.ImageRow(r), rig.MemoryRow(r));
    EXPECT_EQ(rig.ImageRow(3), std::string(32, 'F'));
  }
  if (direction == EepromDirection::Write) {
    // The image was never filled, so the rows written are FF, unlike the demonstration data they
    // replaced.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rig.MemoryRow(r), std::string(32, 'F'));
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, RetryLimit,
                         ::testing::Values(EepromDirection::Read, EepromDirection::Write, EepromDirection::Verify));

TEST(EepromTransfer, ASingleRowIsRetriedLikeTheOthers) {
  for (int errors : {2, 10}) {
    TransferRig rig;
    rig.image.SelectRow(0x20);
    rig.length = EepromLength::SelectedRow;
    rig.monitor.faults.error_replies = errors;
    rig.Start(EepromDirection::Read);
    rig.Pump();
    // Two errors cost two repeats, so three commands; with ten the last error brings no repeat, so
    // ten.
    EXPECT_EQ(rig.port.written().size(), errors == 10 ? 10u : 3u);
    EXPECT_EQ(rig.dialogs.LastText(), errors == 10 ? kRetryLimitText : "¡ Eeprom leída con éxito !");
    EXPECT_EQ(rig.ImageRow(0x20), errors == 10 ? std::string(32, 'F') : rig.MemoryRow(0x20));
  }
}

TEST(EepromTransfer, VerifyComparesCaseSensitively) {
  TransferRig rig;
  // Image and memory start out equal, so the changed letter in the reply is the one thing that can
  // make the row differ.
  rig.image.FillEepromGrid(rig.memories.eeprom.data(), 0, 2048);
  rig.image.SelectRow(0x06);  // holds the country's check pair B9 46
  rig.length = EepromLength::SelectedRow;
  rig.Start(EepromDirection::Verify);
  std::string reply = "$EE=" + rig.MemoryRow(6);
  auto b9 = reply.find("B9");
  ASSERT_NE(b9, std::string::npos);
  // b9 is the same byte as B9, but the verify compares the text of the row, so it counts as a
  // difference.
  reply[b9] = 'b';
  // The monitor takes the command without answering; the reply comes by hand.
  rig.monitor.faults.no_reply = true;
  rig.Pump();
  rig.monitor.faults.no_reply = false;
  rig.port.Deliver(reply + "\r");
  EXPECT_EQ(rig.eeprom_log.Lines().back(), "¡ Esta línea no es igual que la original !");
  EXPECT_EQ(static_cast<int>(rig.result().differing_rows.size()), 1);

  rig.Start(EepromDirection::Verify);
  rig.Pump();
  EXPECT_EQ(rig.eeprom_log.Lines().back(), "Línea verificada.");
  EXPECT_EQ(static_cast<int>(rig.result().differing_rows.size()), 0);
}

// A write checks the whole image before sending, so a bad cell at 0A3 keeps even row 00 from going
// out and leaves the links free.
TEST(EepromTransfer, WriteChecksTheImageFirst) {
  TransferRig rig;
  rig.image.SetCell(0x0A3, "X");
  rig.Start(EepromDirection::Write);
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_FALSE(rig.busy.Held());
  EXPECT_EQ(rig.dialogs.LastText(), "¡ La dirección 0A3 contiene un dato erroneo !");
  rig.image.ClearEepromGrid();
  rig.Start(EepromDirection::Write);
  ASSERT_EQ(rig.port.written().size(), 1u);
  EXPECT_EQ(rig.port.written()[0].size(), 43u);
  EXPECT_EQ(rig.port.written()[0], "%EE=00010" + std::string(32, 'F') + "F3");
}

TEST(EepromTransfer, ATimeOutAbandonsTheTransferAndKeepsTheRowsRead) {
  TransferRig rig;
  int decoded = 0;
  rig.fields.decoded.Connect([&] { ++decoded; });
  rig.Start(EepromDirection::Read);
  rig.Pump(4);
  rig.monitor.faults.no_reply = true;
  rig.Pump();
  ASSERT_TRUE(rig.reply_timer().active);
  rig.reply_timer().Fire();
  EXPECT_EQ(rig.result().ending, EepromEnding::TimedOut);
  EXPECT_FALSE(rig.transfer.running());
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().address), "");
  EXPECT_EQ(rig.transfer.status().progress, 0);
  EXPECT_FALSE(rig.busy.Held());
  // A transfer given up by time-out doesn't decode the fields, although the four rows already read
  // stay in the image.
  EXPECT_EQ(decoded, 0);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text.rfind("¡ No hay respuesta", 0), 0u);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rig.ImageRow(r), rig.MemoryRow(r));
  // A late reply is logged and starts nothing.
  rig.port.Deliver("$EE=" + rig.MemoryRow(4) + "00\r");
  // The transfer is over, so the reply is not stored in row 4 and no sixth command follows the
  // five for rows 0 to 4.
  EXPECT_EQ(rig.ImageRow(4), std::string(32, 'F'));
  EXPECT_EQ(rig.port.written().size(), 5u);
  EXPECT_EQ(rig.eeprom_log.Lines().back().substr(0, 4), "$EE=");
}

TEST(EepromTransfer, StatusShowsAddressSpeedAndTimeLeft) {
  TransferRig rig;  // the virtual clock advances one second per reading
  std::vector<EepromStatus> seen;
  rig.transfer.status_changed.Connect([&] { seen.push_back(rig.transfer.status()); });
  rig.Start(EepromDirection::Read);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().address), "000");
  rig.Pump(1);
  // The address is that of the row now asked for, its number times 16: row 1 is 010.
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().address), "010");
  EXPECT_EQ(rig.transfer.status().progress, 1);
  // A row is 16 bytes and the virtual clock moves one second per row, which gives 16.00b/s.
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().speed), "16.00b/s");
  // One second more than the rows still unanswered: 127 are left here and 126 after the next
  // reply.
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().time_left), "128seg");
  rig.Pump(1);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().speed), "16.00b/s");
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().time_left), "127seg");
  rig.Pump();
  EXPECT_EQ(seen.back().progress, 0);
  EXPECT_EQ(TransferRig::Shown(seen.back().speed), "");
}

// A stop request is honoured between two rows only: each row asked for is answered and stored
// (or written) whole, and the result names the first row not done.
class StopBetweenRows : public ::testing::TestWithParam<EepromDirection> {};

TEST_P(StopBetweenRows, EndsTheTransferWithTheRowsDoneAndSaysWhatIsLeft) {
  const EepromDirection direction = GetParam();
  TransferRig rig;
  // Kept before the transfer, since a write that ran too far would replace it with the image's
  // row.
  const std::string old_row_40 = rig.MemoryRow(0x40);
  for (int r = 0; r < 128; ++r) rig.image.SetRowText(r, std::string(30, '0') + IntToHex(static_cast<std::uint64_t>(r), 2));
  rig.Start(direction);
  // Answers hex 3F commands, rows 00 to 3E, and leaves the one for row 3F waiting. With its reply
  // the rows done come to hex 40, or 64, which is also the number of the first row not done.
  rig.Pump(0x3F);
  // Asked for while the command for row 3F is out: its reply still counts, nothing more is sent.
  rig.run.stop.Request();
  rig.Pump();
  ASSERT_EQ(rig.port.written().size(), 0x40u);
  const EepromTransferResult& result = rig.result();
  EXPECT_EQ(result.outcome, Outcome::Cancelled);
  EXPECT_EQ(result.ending, EepromEnding::Stopped);
  EXPECT_EQ(result.done, 0x40u);
  EXPECT_EQ(result.total, 128u);
  EXPECT_EQ(result.first_not_done, 0x40u);
  EXPECT_FALSE(rig.transfer.running());
  EXPECT_FALSE(rig.busy.Held());
  EXPECT_FALSE(rig.reply_timer().active);
  EXPECT_EQ(TransferRig::Shown(rig.transfer.status().task), "");
  static const char* kSaid[] = {
      "Lectura detenida: filas 00–3F de la Eeprom leídas, filas 40–7F sin leer.",
      ("Escritura detenida: filas 00–3F de la Eeprom escritas, filas 40–7F sin escribir. El decodificador tiene "
       "ahora una mezcla del contenido antiguo y el nuevo: vuelva a enviar para terminar."),
      "Verificación detenida: filas 00–3F de la Eeprom verificadas, filas 40–7F sin verificar."};
  EXPECT_EQ(rig.dialogs.LastText(), kSaid[static_cast<int>(direction)]);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].text, rig.dialogs.shown.back().message);
  if (direction == EepromDirection::Read) {
    EXPECT_EQ(rig.ImageRow(0x3F), rig.MemoryRow(0x3F));
    EXPECT_EQ(rig.ImageRow(0x40), std::string(30, '0') + "40") << "row 40 was never asked for";
  }
  if (direction == EepromDirection::Write) {
    EXPECT_EQ(rig.MemoryRow(0x3F), std::string(30, '0') + "3F");
    EXPECT_EQ(rig.MemoryRow(0x40), old_row_40) << "the decoder keeps its own row 40";
  }
  if (direction == EepromDirection::Verify) {
    EXPECT_EQ(result.differing_rows.size(), 0x40u);
  }

  // Sending again finishes the job from the start.
  rig.run.stop.Clear();
  ASSERT_TRUE(rig.Start(direction));
  rig.Pump();
  // Not compared with Done, because a verify of these rows finds differences and ends as Short.
  EXPECT_NE(rig.result().outcome, Outcome::Cancelled);
  if (direction == EepromDirection::Write) {
    EXPECT_EQ(rig.MemoryRow(0x7F), std::string(30, '0') + "7F");
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, StopBetweenRows,
                         ::testing::Values(EepromDirection::Read, EepromDirection::Write, EepromDirection::Verify));

TEST(EepromTransfer, AStopBeforeTheFirstRowSendsNothingAndAfterAnErrorReplyRepeatsNothing) {
  TransferRig rig;
  rig.run.stop.Request();
  // Start still returns true: the transfer was accepted and ends by itself as Cancelled, with its
  // own result and message.
  ASSERT_TRUE(rig.Start(EepromDirection::Write));
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_EQ(rig.result().outcome, Outcome::Cancelled);
  EXPECT_EQ(rig.result().done, 0u);
  EXPECT_EQ(rig.dialogs.LastText(),
            "Escritura detenida antes de la primera fila: filas 00–7F de la Eeprom sin escribir; la Eeprom del "
            "decodificador no ha cambiado.");
  EXPECT_FALSE(rig.busy.Held());

  // An error reply is no row done: the stop leaves it as the first row not done.
  TransferRig errors;
  errors.length = EepromLength::Low;
  errors.Start(EepromDirection::Read);
  errors.Pump(2);
  errors.monitor.faults.error_replies = 1;
  errors.run.stop.Request();
  errors.Pump();
  // Rows 00 and 01 are done and row 02 got the error. The stop is looked at before the repeat, so
  // the third command is the last and 02 to 0A are named as unread.
  EXPECT_EQ(errors.port.written().size(), 3u);
  EXPECT_EQ(errors.result().first_not_done, 2u);
  EXPECT_EQ(errors.dialogs.LastText(), "Lectura detenida: filas 00–01 de la Eeprom leídas, filas 02–0A sin leer.");
}

TEST(EepromTransfer, AStartWhileAnotherOperationHoldsTheLinksIsRefused) {
  TransferRig rig;
  for (BusyOwner holder : {BusyOwner::Terminal, BusyOwner::Jtag, BusyOwner::FirmwareUpload}) {
    // Lives for one turn of the loop and gives the links back at its end, so that the next holder
    // can take them.
    BusyLease other(rig.busy, holder);
    rig.dialogs.shown.clear();
    EXPECT_FALSE(rig.Start(EepromDirection::Read));
    EXPECT_TRUE(rig.port.written().empty());
    EXPECT_FALSE(rig.transfer.running());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].message, BusyRefusal(holder));
    EXPECT_EQ(rig.result().outcome, Outcome::Failed);
    EXPECT_EQ(rig.result().ending, EepromEnding::NotStarted);
  }
  EXPECT_EQ(Render(BusyRefusal(BusyOwner::Terminal), nullptr),
            "Los enlaces con el decodificador están ocupados con una orden del terminal que espera su respuesta. No "
            "se ha enviado nada: espere a que termine y vuelva a intentarlo.");
  // Inside a composed job that holds the links, the transfer runs.
  BusyLease backup(rig.busy, BusyOwner::Backup);
  EepromTransferRequest request;
  // Names the holder the transfer may run under; without it the lease taken above would get the
  // start refused.
  request.within = BusyOwner::Backup;
  ASSERT_TRUE(rig.transfer.Start(request, rig.run.ctx));
  rig.Pump();
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
  // The transfer leaves the links with the job that took them and doesn't free them at its own
  // end.
  EXPECT_TRUE(rig.busy.HeldBy(BusyOwner::Backup));
}

TEST(EepromTransfer, TheResultCountsRowsAndAVerifyWithDifferencesIsShort) {
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  rig.Pump();
  EXPECT_EQ(rig.result().done, 128u);
  EXPECT_FALSE(rig.result().first_not_done);
  // Picks whichever of 00 and 01 the cell doesn't hold, so the byte is sure to differ whatever was
  // read. Address 235 lies in row 23 and 500 in row 50.
  rig.image.SetCell(0x235, rig.image.Cell(0x235) == "00" ? "01" : "00");
  rig.image.SetCell(0x500, rig.image.Cell(0x500) == "00" ? "01" : "00");
  rig.Start(EepromDirection::Verify);
  rig.Pump();
  // Short means that the verify went through all 128 rows and found differences, not that rows
  // were left out.
  EXPECT_EQ(rig.result().outcome, Outcome::Short);
  EXPECT_EQ(rig.result().differing_rows, (std::vector<int>{0x23, 0x50}));
  EXPECT_EQ(rig.result().done, 128u);
  // The retry limit: the row it stopped at.
  rig.Start(EepromDirection::Read);
  rig.Pump(7);
  rig.monitor.faults.error_replies = 10;
  rig.Pump();
  EXPECT_EQ(rig.result().outcome, Outcome::Failed);
  EXPECT_EQ(rig.result().first_not_done, 7u);
  EXPECT_EQ(rig.result().done, 7u);
}

TEST(EepromTransfer, SpeedFormat) {
  EXPECT_EQ(FormatTransferSpeed(0), "0.00");
  EXPECT_EQ(FormatTransferSpeed(95.123), "95.12");
  // Rounded to five significant digits first and then shown with two decimals: 1234.5678 becomes
  // 1234.6 and so 1234.60.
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
  // Commands 0 to garbled - 1 get good replies, which leaves the command numbered garbled waiting
  // for the junk.
  rig.Pump(garbled);
  rig.monitor.faults.garbage = true;
  rig.Pump(1);
  // Switched off before the rest is pumped, or the repeated command would be answered with junk as
  // well.
  rig.monitor.faults.garbage = false;
  rig.Pump();
}

TEST(EepromTransferOnABadLine, AGarbageReplyIsKeptOutOfTheDecoder) {
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  RunWithOneJunkReply(rig, 2);
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
  // The junk carried no row: the row was asked again and read right.
  EXPECT_EQ(rig.port.written().size(), 129u);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;

  // A verify retries the junk reply too, and finds no row differing.
  TransferRig verify;
  // Image and memory are equal, so a differing row could only come from taking the junk for data.
  verify.image.FillEepromGrid(verify.memories.eeprom.data(), 0, 2048);
  verify.Start(EepromDirection::Verify);
  RunWithOneJunkReply(verify, 5);
  EXPECT_EQ(static_cast<int>(verify.result().differing_rows.size()), 0);
  EXPECT_EQ(verify.result().outcome, Outcome::Done);
}

TEST(EepromTransferOnABadLine, AHalfLineEndsByTheTimeOutAndTheNextTransferReadsClean) {
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  rig.Pump(3);
  rig.monitor.faults.drop_carriage_return = true;
  rig.Pump(1);
  ASSERT_TRUE(rig.reply_timer().active) << "a reply without its carriage return keeps the time-out armed";
  EXPECT_TRUE(rig.transfer.running());
  // The interval from the command, then the margin a reply under way gets.
  rig.reply_timer().Fire();
  rig.reply_timer().Fire();
  EXPECT_EQ(rig.result().ending, EepromEnding::TimedOut);
  EXPECT_FALSE(rig.busy.Held());
  // The half line has to be gone, or the first reply of the next transfer would be joined to it
  // and misread.
  EXPECT_EQ(rig.link.reply_buffer(), "");

  rig.monitor.faults.drop_carriage_return = false;
  rig.Start(EepromDirection::Read);
  rig.Pump();
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
}

TEST(EepromTransferOnABadLine, RepliesInPiecesReadRightAndALoneCarriageReturnCostsOneRetry) {
  TransferRig rig;
  // Each reply now arrives in pieces, so a row can be stored only once the pieces are joined up to
  // the carriage return.
  rig.monitor.faults.split_chunks = 3;
  rig.Start(EepromDirection::Read);
  rig.Pump(1);
  // A lone carriage return is no line: it stays and becomes the first character of the next
  // reply, whose digits then sit one place off. That reply carries no row, so the row is asked
  // again and read right.
  rig.port.Deliver("\r");
  rig.Pump();
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
  // 128 rows and one repeat; the split replies cost nothing extra.
  EXPECT_EQ(rig.port.written().size(), 129u);
  for (int r = 0; r < 128; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
}

}  // namespace
}  // namespace tevarro

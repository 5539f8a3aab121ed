// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/own_texts.h"

#include <vector>

namespace tevarro {

// Holds the program's own texts in Spanish and English and turns a row into a finished message.
// OwnTextFor picks the column for a locale, FillPlaceholders puts values in place of {1} to {9},
// and OwnMessage does both steps for the English column. Rows are found by position, with the
// OwnText value as index, and the id inside a row is not compared here. A row therefore has to
// stand at its enumerator's position, or lookups return a neighbour's text. Both columns of a row
// must give each number the same meaning, since callers pass values by position.
const std::array<OwnTextRow, kOwnTextCount> kOwnTexts = {{
    {OwnText::NoTableImage, "Tevarro.NoTableImage", "No hay ninguna imagen de tablas cargada.",
     "No table image is loaded."},
    {OwnText::NoPictureToEncode, "Tevarro.NoPictureToEncode", "No hay ninguna imagen que codificar.",
     "There is no picture to encode."},
    {OwnText::NoPictureToSave, "Tevarro.NoPictureToSave", "No hay ninguna imagen que guardar.",
     "There is no picture to save."},
    {OwnText::NoSerialPortToSend, "Tevarro.NoSerialPortToSend",
     "Este programa no tiene puerto serie por el que enviar la orden.",
     "This program has no serial port to send the command on."},
    {OwnText::PortRefusedSettings, "Tevarro.PortRefusedSettings",
     "El puerto serie \"{1}\" no ha aceptado los nuevos parámetros: {2}",
     "The serial port \"{1}\" did not accept the new settings: {2}"},
    {OwnText::PortNotFound, "Tevarro.PortNotFound",
     "El puerto serie {1} no existe. Compruebe que el cable o el adaptador USB está conectado y que el nombre del "
     "puerto es correcto.",
     "The serial port {1} does not exist. Check that the cable or the USB adapter is plugged in and that the port "
     "name is right."},
    {OwnText::PortNotSerial, "Tevarro.PortNotSerial",
     "{1} no es un puerto serie. Elija un dispositivo serie como /dev/ttyUSB0 o /dev/ttyS0.",
     "{1} is not a serial port. Choose a serial device such as /dev/ttyUSB0 or /dev/ttyS0."},
    {OwnText::PortPermission, "Tevarro.PortPermission",
     "No tiene permiso para usar el puerto serie {1}. Añada su usuario al grupo propietario, {2} (sudo usermod -aG "
     "{2} $USER), y vuelva a iniciar la sesión.",
     "No permission to use the serial port {1}. Add your user to the group that owns it, {2} (sudo usermod -aG {2} "
     "$USER), then log out and in again."},
    {OwnText::PortInUse, "Tevarro.PortInUse",
     "Otro programa está usando el puerto serie {1}. Cierre ese programa (un terminal, un gestor de módems) y vuelva "
     "a elegir el puerto.",
     "The serial port {1} is in use by another program. Close that program (a terminal, a modem manager) and choose "
     "the port again."},
    {OwnText::PortOpenFailed, "Tevarro.PortOpenFailed",
     "No se puede abrir el puerto serie {1}: {2}. Compruebe el cable y el puerto y vuelva a elegir el puerto.",
     "Cannot open the serial port {1}: {2}. Check the cable and the port, then choose the port again."},
    {OwnText::SimulatedPort, "Tevarro.SimulatedPort", "Decodificador simulado (demostración)",
     "Simulated decoder (demonstration)"},
    {OwnText::DemonstrationTitle, "Tevarro.DemonstrationTitle", "Demostración: decodificador simulado",
     "Demonstration: simulated decoder"},
    {OwnText::SimStateInUse, "Tevarro.SimStateInUse",
     "Otro programa está usando la carpeta del decodificador simulado \"{1}\". Espere a que termine o elija otra "
     "carpeta.",
     "Another program is using the simulated decoder's folder \"{1}\". Wait for it to end, or choose another "
     "folder."},
    {OwnText::SimStateNotReserved, "Tevarro.SimStateNotReserved",
     "No se puede reservar la carpeta del decodificador simulado \"{1}\": {2}",
     "Cannot reserve the simulated decoder's folder \"{1}\": {2}"},
    {OwnText::SimStateNotLoaded, "Tevarro.SimStateNotLoaded", "No se puede cargar el estado del decodificador simulado: {1}",
     "Cannot load the simulated decoder's state: {1}"},
    {OwnText::SimStateNotSaved, "Tevarro.SimStateNotSaved", "No se puede guardar el estado del decodificador simulado: {1}",
     "Cannot save the simulated decoder's state: {1}"},
    {OwnText::SimulatorNotStarted, "Tevarro.SimulatorNotStarted",
     "No se puede poner en marcha el decodificador simulado: {1}", "Cannot start the simulated decoder: {1}"},
    {OwnText::StopOperation, "Tevarro.StopOperation", "Detener", "Stop"},
    {OwnText::StopOperationHint, "Tevarro.StopOperationHint",
     "Detiene la operación en curso en su próximo punto seguro (Esc)",
     "Stops the running operation at its next safe point (Esc)"},
    {OwnText::StoppingOperation, "Tevarro.StoppingOperation", "Deteniendo...", "Stopping..."},
    {OwnText::CloseWhileBusy, "Tevarro.CloseWhileBusy",
     "Hay una operación en curso con el decodificador. ¿Detenerla en su próximo punto seguro y cerrar el programa?",
     "An operation on the decoder is still running. Stop it at its next safe point and close the program?"},
    {OwnText::StopAndClose, "Tevarro.StopAndClose", "Detener y cerrar", "Stop and close"},
    {OwnText::KeepWorking, "Tevarro.KeepWorking", "Seguir trabajando", "Keep working"},
    {OwnText::UnreadEepromHint, "Tevarro.UnreadEepromHint",
     "La Eeprom aún no se ha leído (todo FF): pulse \"{1}\" para leerla del decodificador.",
     "The EEPROM has not been read yet (all FF): press \"{1}\" to read it from the decoder."},
    {OwnText::Undo, "Tevarro.Undo", "Deshacer",
     "Undo"},
    {OwnText::Redo, "Tevarro.Redo", "Rehacer",
     "Redo"},
    {OwnText::SortByName, "Tevarro.SortByName", "Ordenar por nombre",
     "Sort by name"},
    {OwnText::SortBySid, "Tevarro.SortBySid", "Ordenar por SID",
     "Sort by SID"},
    {OwnText::SortByTransponder, "Tevarro.SortByTransponder", "Ordenar por transpondedor",
     "Sort by transponder"},
    {OwnText::ImportCsv, "Tevarro.ImportCsv", "Importar CSV...",
     "Import CSV..."},
    {OwnText::CsvSaveFilter, "Tevarro.CsvSaveFilter", "Archivo CSV (CSV)|*.csv",
     "CSV file (CSV)|*.csv"},
    {OwnText::CsvOpenFilter, "Tevarro.CsvOpenFilter", "Archivo CSV (CSV)|*.csv|Todos los archivos (*.*)|*.*",
     "CSV file (CSV)|*.csv|All files (*.*)|*.*"},
    {OwnText::CsvNoHeader, "Tevarro.CsvNoHeader", "El archivo CSV está vacío: falta la fila de cabecera.",
     "The CSV file is empty: the header row is missing."},
    {OwnText::CsvBadColumns, "Tevarro.CsvBadColumns", "La línea {1} del archivo CSV tiene {2} columnas; se esperan 11. No se ha cambiado nada.",
     "Line {1} of the CSV file has {2} columns; 11 are expected. Nothing was changed."},
    {OwnText::CsvTooManyRows, "Tevarro.CsvTooManyRows", "El archivo CSV tiene {1} filas y la tabla solo {2} posiciones. No se ha cambiado nada.",
     "The CSV file has {1} rows but the table only {2} slots. Nothing was changed."},
    {OwnText::CsvNotUtf8, "Tevarro.CsvNotUtf8", "El archivo CSV no es texto UTF-8. No se ha cambiado nada.",
     "The CSV file is not UTF-8 text. Nothing was changed."},
    {OwnText::CsvUnclosedQuote, "Tevarro.CsvUnclosedQuote", "Falta cerrar unas comillas que empiezan en la línea {1} del archivo CSV. No se ha cambiado nada.",
     "A quote opened on line {1} of the CSV file is never closed. Nothing was changed."},
    {OwnText::GoToAddress, "Tevarro.GoToAddress", "Ir a dirección...",
     "Go to address..."},
    {OwnText::GoToAddressPrompt, "Tevarro.GoToAddressPrompt", "Dirección (hexadecimal, 000 a 7FF):",
     "Address (hexadecimal, 000 to 7FF):"},
    {OwnText::BadAddress, "Tevarro.BadAddress", "La dirección debe ser un número hexadecimal de 000 a 7FF.",
     "The address must be a hexadecimal number from 000 to 7FF."},
    {OwnText::Find, "Tevarro.Find", "Buscar...",
     "Find..."},
    {OwnText::FindNext, "Tevarro.FindNext", "Buscar siguiente",
     "Find next"},
    {OwnText::FindPrompt, "Tevarro.FindPrompt", "Bytes en hexadecimal (por ejemplo 1F A0) o texto entre comillas (\"BCT\"):",
     "Bytes in hexadecimal (for example 1F A0) or text in quotes (\"BCT\"):"},
    {OwnText::FindNotFound, "Tevarro.FindNotFound", "No se ha encontrado.",
     "Not found."},
    {OwnText::CompareWithFile, "Tevarro.CompareWithFile", "Comparar con archivo...",
     "Compare with file..."},
    {OwnText::CompareEqual, "Tevarro.CompareEqual", "La Eeprom y el archivo son iguales.",
     "The EEPROM and the file are equal."},
    {OwnText::CompareDiffers, "Tevarro.CompareDiffers", "{1} bytes distintos en {2} filas; el primero en la dirección {3}. Marcados en el editor.",
     "{1} bytes differ in {2} rows; the first at address {3}. They are marked in the editor."},
    {OwnText::CompareOneDiffers, "Tevarro.CompareOneDiffers", "1 byte distinto, en la dirección {1}. Marcado en el editor.",
     "1 byte differs, at address {1}. It is marked in the editor."},
    {OwnText::VerifySummaryEqual, "Tevarro.VerifySummaryEqual", "Todas las filas verificadas son iguales.",
     "Every verified row is equal."},
    {OwnText::VerifySummaryDiffers, "Tevarro.VerifySummaryDiffers", "{1} filas distintas; la primera en la dirección {2}.",
     "{1} rows differ; the first at address {2}."},
    {OwnText::VerifySummaryOneDiffers, "Tevarro.VerifySummaryOneDiffers", "1 fila distinta, en la dirección {1}.",
     "1 row differs, at address {1}."},
    {OwnText::JumpToFirst, "Tevarro.JumpToFirst", "Ir a la primera",
     "Go to the first"},
    {OwnText::ClearLog, "Tevarro.ClearLog", "Borrar",
     "Clear"},
    {OwnText::HexView, "Tevarro.HexView", "Vista hexadecimal",
     "Hex view"},
    {OwnText::Timestamps, "Tevarro.Timestamps", "Hora",
     "Timestamps"},
    {OwnText::MarkDirectionInSavedLog, "Tevarro.MarkDirectionInSavedLog", "Marcar enviado/recibido al guardar",
     "Mark sent/received when saving"},
    {OwnText::NoParallelBackend, "Tevarro.NoParallelBackend", "No hay ningún acceso al puerto paralelo configurado.",
     "No parallel port backend is configured."},
    {OwnText::DirectNeedsPrivilege, "Tevarro.DirectNeedsPrivilege", "El acceso directo a los registros en {1} necesita root o CAP_SYS_RAWIO. Ejecute como root o use ppdev (modprobe ppdev; los miembros del grupo lp no necesitan root).",
     "Direct register access at {1} needs root or CAP_SYS_RAWIO. Run as root, or use the ppdev backend (modprobe ppdev; members of group lp need no root)."},
    {OwnText::DirectLockedDown, "Tevarro.DirectLockedDown", "El acceso directo a los registros en {1} está bloqueado por el lockdown del núcleo / Secure Boot. Use ppdev (modprobe ppdev; los miembros del grupo lp no necesitan root).",
     "Direct register access at {1} is blocked by kernel lockdown / Secure Boot. Use the ppdev backend instead (modprobe ppdev; members of group lp need no root)."},
    {OwnText::DirectNoIoPorts, "Tevarro.DirectNoIoPorts", "Acceso directo a los registros en {1}: este núcleo no tiene acceso a puertos de E/S. Use ppdev (modprobe ppdev).",
     "Direct register access at {1}: this kernel has no I/O port access. Use the ppdev backend (modprobe ppdev)."},
    {OwnText::DirectFailed, "Tevarro.DirectFailed", "El acceso directo a los registros en {1} ha fallado: {2}.",
     "Direct register access at {1} failed: {2}."},
    {OwnText::DirectNotOnThisProcessor, "Tevarro.DirectNotOnThisProcessor", "El acceso directo a los registros sólo existe en procesadores x86; use ppdev (ppdev:/dev/parport0).",
     "Direct register access exists only on x86 processors; use ppdev (ppdev:/dev/parport0)."},
    {OwnText::PpdevMissing, "Tevarro.PpdevMissing", "{1} no existe. Cargue el controlador con \"modprobe ppdev\" (el puerto necesita parport_pc) o elija otro puerto.",
     "{1} does not exist. Load the driver with \"modprobe ppdev\" (the port itself needs parport_pc), or choose another port."},
    {OwnText::PpdevPermission, "Tevarro.PpdevPermission", "No tiene permiso para usar {1}. Añada su usuario al grupo propietario, {2} (\"sudo usermod -aG {2} $USER\"), y vuelva a iniciar la sesión.",
     "No permission to use {1}. Add your user to the group that owns it, {2} (\"sudo usermod -aG {2} $USER\"), then log out and in again."},
    {OwnText::PpdevPermissionRootOnly, "Tevarro.PpdevPermissionRootOnly",
     "No tiene permiso para usar {1}: solo root puede usarlo. Pida al administrador que lo asigne al grupo lp (una "
     "regla de udev como el ejemplo 60-tevarro-parport.rules de Tevarro), añada su usuario a ese grupo (sudo usermod "
     "-aG lp $USER) y vuelva a iniciar la sesión.",
     "No permission to use {1}: it belongs to root alone. Ask the administrator to give it to the lp group (a udev "
     "rule such as Tevarro's example 60-tevarro-parport.rules), then add your user to that group (sudo usermod -aG lp "
     "$USER) and log in again."},
    {OwnText::PpdevNoPort, "Tevarro.PpdevNoPort", "No hay ningún puerto paralelo detrás de {1}. Cargue su controlador con \"modprobe parport_pc\".",
     "No parallel port behind {1}. Load its driver with \"modprobe parport_pc\"."},
    {OwnText::PpdevBusy, "Tevarro.PpdevBusy", "Otro programa o controlador está usando {1} (descargue lp con \"modprobe -r lp\").",
     "{1} is in use by another program or driver (unload lp with \"modprobe -r lp\")."},
    {OwnText::PpdevFailed, "Tevarro.PpdevFailed", "No se ha podido reservar {1}: {2}.",
     "Claiming {1} failed: {2}."},
    {OwnText::PpdevNoPortAtBase, "Tevarro.PpdevNoPortAtBase", "El núcleo no conoce ningún puerto paralelo en {1}. Cargue su controlador (\"modprobe parport_pc\" y \"modprobe ppdev\") o indique el dispositivo (ppdev:/dev/parport0).",
     "No parallel port at {1} is known to the kernel. Load its driver (\"modprobe parport_pc\" and \"modprobe ppdev\"), or name the device (ppdev:/dev/parport0)."},
    {OwnText::PortTraceNotOpened, "Tevarro.PortTraceNotOpened", "No se puede abrir la traza del puerto \"{1}\": {2}.",
     "Cannot open the port trace \"{1}\": {2}."},
    {OwnText::PpdevUnavailable, "Tevarro.PpdevUnavailable", "ppdev no está disponible en este sistema.",
     "ppdev is not available on this system."},
    {OwnText::SimulatedPortOnly, "Tevarro.SimulatedPortOnly", "El puerto paralelo simulado sólo existe con el decodificador simulado (--simulate, --lpt sim).",
     "The simulated parallel port exists only with the simulated decoder (--simulate, --lpt sim)."},
    {OwnText::DrainBeforeEveryRequest, "Tevarro.DrainBeforeEveryRequest", "Vaciar el enlace antes de cada petición",
     "Drain the link before every request"},
    {OwnText::AutomaticTookDirect, "Tevarro.AutomaticTookDirect",
     "Ningún dispositivo ppdev sirve el puerto paralelo en {1} (ppdev no está cargado, o el núcleo no conoce ningún "
     "puerto ahí): se usa el acceso directo a los registros, que necesita root o CAP_SYS_RAWIO. Cargue ppdev "
     "(\"modprobe ppdev\") para usar el puerto como miembro del grupo lp.",
     "No ppdev device serves the parallel port at {1} (ppdev is not loaded, or the kernel knows no port there): using "
     "direct register access, which needs root or CAP_SYS_RAWIO. Load ppdev (\"modprobe ppdev\") to use the port as a "
     "member of the lp group."},
    {OwnText::PortPermissionRootOnly, "Tevarro.PortPermissionRootOnly",
     "No tiene permiso para usar el puerto serie {1}: solo root puede usarlo. Pida al administrador que lo asigne al "
     "grupo dialout (una regla de udev), añada su usuario a ese grupo (sudo usermod -aG dialout $USER) y vuelva a "
     "iniciar la sesión.",
     "No permission to use the serial port {1}: it belongs to root alone. Ask the administrator to give it to the "
     "dialout group (a udev rule), then add your user to that group (sudo usermod -aG dialout $USER) and log in "
     "again."},
    {OwnText::PortWentAway, "Tevarro.PortWentAway",
     "El dispositivo serie {1} ha desaparecido (desconectado, o el programa que lo servía ha terminado); el puerto "
     "está cerrado. Vuelva a conectarlo y elija el puerto en la página \"Configuración\".",
     "The serial device {1} went away (unplugged, or the program behind it ended); the port is closed. Plug it in "
     "again and choose the port on the \"Configuración\" page."},
    {OwnText::ReplyTooLong, "Tevarro.ReplyTooLong",
     "Se ha descartado una respuesta de más de {1} caracteres: no es el monitor de servicio del decodificador. "
     "Compruebe la velocidad y la paridad del puerto y el cable.",
     "A reply longer than {1} characters was dropped: this is not the decoder's service monitor talking. Check the "
     "port's speed and parity and the cable."},
    {OwnText::FileCannotOpen, "Tevarro.FileCannotOpen", "No se puede abrir \"{1}\": {2}", "Cannot open \"{1}\": {2}"},
    {OwnText::FileCannotRead, "Tevarro.FileCannotRead", "No se puede leer \"{1}\": {2}", "Cannot read \"{1}\": {2}"},
    {OwnText::FileIsAFolder, "Tevarro.FileIsAFolder", "No se puede leer \"{1}\": es una carpeta. Elija un fichero.",
     "Cannot read \"{1}\": it is a folder. Choose a file."},
    {OwnText::FileIsNotRegular, "Tevarro.FileIsNotRegular",
     "No se puede leer \"{1}\": no es un fichero normal. Elija un fichero.",
     "Cannot read \"{1}\": it is not a regular file. Choose a file."},
    {OwnText::FileTooLarge, "Tevarro.FileTooLarge",
     "No se puede leer \"{1}\": el fichero tiene más de {2} bytes, demasiados para lo que se pide aquí.",
     "Cannot read \"{1}\": the file is larger than {2} bytes, too large for what is asked here."},
    {OwnText::FileCannotFollowLink, "Tevarro.FileCannotFollowLink", "No se puede seguir el enlace \"{1}\": {2}",
     "Cannot follow the link \"{1}\": {2}"},
    {OwnText::FileCannotCreateBeside, "Tevarro.FileCannotCreateBeside",
     "No se puede crear un fichero junto a \"{1}\": {2}", "Cannot create a file beside \"{1}\": {2}"},
    {OwnText::FileCannotKeepMode, "Tevarro.FileCannotKeepMode", "No se pueden conservar los permisos de \"{1}\": {2}",
     "Cannot keep the mode of \"{1}\": {2}"},
    {OwnText::FileCannotWrite, "Tevarro.FileCannotWrite", "No se puede escribir \"{1}\": {2}",
     "Cannot write \"{1}\": {2}"},
    {OwnText::FileCannotReplace, "Tevarro.FileCannotReplace", "No se puede sustituir \"{1}\": {2}",
     "Cannot replace \"{1}\": {2}"},
    {OwnText::SaveTargetIsAFolder, "Tevarro.SaveTargetIsAFolder",
     "No se puede escribir \"{1}\": es una carpeta. Elija un nombre de fichero.",
     "Cannot write \"{1}\": it is a folder. Choose a file name."},
    {OwnText::SaveTargetIsNotRegular, "Tevarro.SaveTargetIsNotRegular",
     "No se puede escribir \"{1}\": no es un fichero normal (un dispositivo o una tubería).",
     "Cannot write \"{1}\": it is not a regular file (a device or a pipe)."},
    {OwnText::SaveTargetProtected, "Tevarro.SaveTargetProtected",
     "No se puede escribir \"{1}\": el fichero está protegido contra escritura. Hágalo modificable (chmod u+w) o "
     "elija otro nombre.",
     "Cannot write \"{1}\": the file is write-protected. Make it writable (chmod u+w) or choose another name."},
}};

// Picks the column from the first two characters of locale, so a region suffix makes no
// difference: "es_ES" is cut to "es" and gives Spanish, while "en" and "fr_FR" give English. The
// comparison is case-sensitive, so "ES" gives English. A locale of one character is harmless,
// because substr shortens the count to what is there. An empty locale counts as Spanish, the same
// meaning MessageCatalogue::Locale gives it.
std::string_view OwnTextFor(OwnText id, std::string_view locale) {
  // The enumerator itself is the index and operator[] is not required to check it, so id must be a
  // real row's value, below kOwnTextCount. The reference avoids copying the row and stays valid
  // because the table has static lifetime.
  const OwnTextRow& row = kOwnTexts[static_cast<std::size_t>(id)];
  // The program speaks Spanish unless told otherwise; for a language the table lacks, English is
  // the likelier second language of the bench.
  const bool spanish = locale.empty() || locale.substr(0, 2) == "es";
  // The view refers to the table's text, not to locale, so it outlives both arguments.
  // Placeholders are still in it: a text such as "Cannot open \"{1}\": {2}" has to go through
  // FillPlaceholders before it is shown.
  return spanish ? row.spanish : row.english;
}

// Convenience form for values written as a braced list at the call. It does no replacing itself:
// it only brings the values into the shape the span overload takes, so the placeholder rules live
// in one place.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
  // The span overload reads consecutive std::string objects, and an array of string_view cannot be
  // viewed as that, so each value is copied into a string of its own. The order is kept, which
  // matters because position decides the number: the first value answers {1}, the second {2}. An
  // empty list gives an empty vector, and then placeholders are simply removed.
  const std::vector<std::string> copies(values.begin(), values.end());
  // The span's type selects the other overload, so this is not a call to itself. The span only
  // borrows the vector, which lives until the return, and the result is a separate string that
  // keeps no reference to it.
  return FillPlaceholders(text, std::span<const std::string>(copies));
}

// Replaces {1} to {9} in one pass from left to right; the number chooses the value, so a
// translation may use them in another order or repeat one. For example, "{1} rows differ; the
// first at address {2}." with "3" and "040" becomes "3 rows differ; the first at address 040.",
// and PpdevPermission names its group twice through {2}. The text is not changed, and values
// beyond the highest number used are ignored without notice.
std::string FillPlaceholders(std::string_view text, std::span<const std::string> values) {
  // Building a second string, rather than replacing inside the text, keeps inserted values out of
  // the scan. A file name that happens to contain "{2}" therefore appears as it is instead of
  // being filled in again.
  std::string out;
  // Goes byte by byte, which is sound for UTF-8: the bytes of a multi-byte character all have the
  // high bit set, so none can be mistaken for a brace or a digit, and accented Spanish letters are
  // copied through intact.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A placeholder is exactly three bytes: brace, one digit from 1 to 9, brace. The length test
    // comes before the two look-aheads so that they stay inside the text: with "{1" at the end, i
    // + 2 equals the size and the brace is copied as ordinary text. It is written as an addition
    // because size() - 2 would wrap to a huge unsigned number for texts under two bytes. "{0}",
    // "{12}" and "{a}" do not match and stay visible.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // Turns the one-based digit into a zero-based index: '1' gives 0 and '9' gives 8. The test
      // above has already excluded anything below '1', so the difference cannot be negative and
      // the cast cannot wrap.
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      // A number without a value is dropped, not left in the text and not an error. With the
      // single value "a.bin", "Cannot read \"{1}\": {2}" ends right after the colon and space,
      // because for {2} the index 1 is not below the size 1. The check also keeps the read inside
      // values.
      if (n < values.size()) out += values[n];
      // Moves to the closing brace, and the loop's own increment then steps past it. In "{1}: x" i
      // goes from 0 to 2 and then to 3, the colon. Adding 3 here would lose that colon.
      i += 2;
      // Skips the copy below, which would otherwise append the closing brace that i now points at.
      continue;
    }
    // When a brace does not start a placeholder, only that one byte is copied and the scan resumes
    // at the next, so "{{1}" gives a brace followed by the first value. There is no escape form: a
    // literal "{1}" cannot be written in a text, only brought in through a value.
    out += text[i];
  }
  return out;
}

// Uses the English column whatever language is loaded, and reads the built-in table directly, so
// texts set with MessageCatalogue::SetOwnText have no effect here. For example, CompareOneDiffers
// with "01F" gives "1 byte differs, at address 01F. It is marked in the editor." For text in the
// user's language, fill the catalogue's Own text or the result of OwnTextFor instead.
std::string OwnMessage(OwnText id, std::initializer_list<std::string_view> values) {
  // As in OwnTextFor, id is used unchecked as the row's position. The result owns its characters,
  // so the values only need to last for the call.
  return FillPlaceholders(kOwnTexts[static_cast<std::size_t>(id)].english, values);
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/message_catalogue.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace tevarro {

namespace {

using enum TextUse;

// The Spanish defaults. Blanks at either end belong to the text: fragments are joined with
// numbers and other texts ("La longitud de la línea " + 5 + " es incorrecta."), and group
// captions are padded so that the frame line does not touch them.
constexpr MessageDefault kDefaults[] = {
    {Key::CodeSeparator, 0, ", código: ", Kept},
    {Key::Phase2TimedOut, 1, "Ha pasado el tiempo de espera en la fase 2 de negociación.", Kept},
    {Key::Phase6AckLow, 2, "Error en la fase 6 de negociación. Ack Low", Kept},
    {Key::Phase6SelectHigh, 3, "Error en la fase 6 de negociación. Select High", Kept},
    {Key::TaskRead, 4, "Recibe", Kept},
    {Key::TaskWrite, 5, "Envía", Kept},
    {Key::TaskVerify, 6, "Verifica", Kept},
    {Key::EepromFileFilter, 7, "Archivo de Texto Tevarro (TXT)|*.txt|Archivo de Texto Fendral (TXT)|*.txt|Archivo Binario (BIN)|*.bin", Kept},
    {Key::BadEepromFile, 8, "¡ Fichero de eeprom erróneo !", Kept},
    {Key::LineLengthOf, 9, "La longitud de la línea ", Kept},
    {Key::IsWrongLength, 10, " es incorrecta.", Kept},
    {Key::CommandOfLine, 11, "El comando de la línea ", Kept},
    {Key::IsWrongCommand, 12, " es incorrecto", Kept},
    {Key::BadHexOnLine, 13, "Valor hexadecimal inválido en la línea ", Kept},
    {Key::WrongFileLength, 14, "La longitud del fichero es incorrecto.", Kept},
    {Key::TableSaveFilter, 15, "Archivo Binario (BIN)|*.bin|Archivo RCU (RCU)|*.rcu|Archivo RCS (RCS)|*.rcs|Archivo de Texto (TXT)|*.txt|Archivo HTML (HTM)|*.htm|Todos los archivos (*.*)|*.*", Kept},
    {Key::TaskSending, 16, "Enviando", Kept},
    {Key::ShowProgressCaption, 17, "Mostrar Progreso", Applied},
    {Key::JtagPage, 18, "Firmware (JTag)", Applied},
    {Key::RetryLimitReached, 19, "Se ha llegado al limite de reintentos. ", Kept},
    {Key::ContactTheAuthor, 20, "Contacte con el autor de este programa.", Kept},
    {Key::EepromRead, 21, "¡ Eeprom leída con éxito !", Kept},
    {Key::EepromWritten, 22, "¡ Eeprom escrita con éxito !", Kept},
    {Key::LineDiffers, 23, "¡ Esta línea no es igual que la original !", Kept},
    {Key::LineVerified, 24, "Línea verificada.", Kept},
    {Key::VerifyRetryLimitReached, 25, "Se ha llegado al límite de reintentos. ", Kept},
    {Key::VerifyCompleted, 26, "¡ Verificación completada !", Kept},
    {Key::ResultsInTheLog, 27, "Los resultados se encuentran en el log.", Kept},
    {Key::LinkStateAfterOpening, 28, "Estado tras apertura y negociación: ", Kept},
    {Key::OpeningLpt, 29, "Abriendo LPT1", Kept},
    {Key::Termination1Failed, 30, "Terminación 1 erronea.", Kept},
    {Key::LinkStateNow, 31, "Estado actual: ", Kept},
    {Key::SendingFile, 32, "Enviando archivo...", Kept},
    {Key::ErrorAtPosition, 33, "Error en la posición ", Kept},
    {Key::CorrectingTheError, 34, ". Continuo la transmisión corrigiendo el error...", Kept},
    {Key::RecoveryFailed, 35, "Error en la recuperación de un error anterior.", Kept},
    {Key::ClosingLpt, 36, "Cerrando LPT1", Kept},
    {Key::Termination2Failed, 37, "Terminación 2 erronea.", Kept},
    {Key::AwaitingDecoder, 38, "Esperando respuesta del decodificador. Puede tardar algo más de un minuto...", Kept},
    {Key::PortNotOpened, 39, "No se ha podido abrir el puerto paralelo.", Kept},
    {Key::UploadRefused, 40, "El decodificador no permite enviar ese archivo a esa dirección.", Kept},
    {Key::UploadSucceeded, 41, "¡ Actualización completada con éxito !", Kept},
    {Key::UploadFailed, 42, "El decodificador informa que la actualización ha sido erronea.", Kept},
    {Key::NoReply, 43, "¡ No hay respuesta del decodificador en ese puerto serie !", Kept},
    {Key::NoReplyAdvice, 44, "Comprueba que está en Modo de Servicio y que el puerto es el adecuado.", Kept},
    {Key::NoReplySecondPhase, 45, "¡ No hay respuesta del decodificador a la segunda fase del envio del Firmware !", Kept},
    {Key::NoReplyVerifyPhase, 46, "¡ No hay respuesta del decodificador a la verificación del envio del Firmware !", Kept},
    {Key::EepromPage, 47, "Eeprom", Applied},
    {Key::FirmwarePage, 48, "Firmware (Paralelo+Serie)", Applied},
    {Key::AboutPage, 49, "Acerca de...", Applied},
    {Key::ConfigurationPage, 50, "Configuración", Applied},
    {Key::TerminalPage, 51, "Terminal", Applied},
    {Key::ReceiveCaption, 52, "Recibir", Applied},
    {Key::ReadFileCaption, 53, "Leer Archivo...", Applied},
    {Key::ClearCaption, 54, "Borrar", Applied},
    {Key::VerifyCaption, 55, "Verificar", Applied},
    {Key::DefaultValuesCaption, 56, "Valores por Defecto", Applied},
    {Key::SendCaption, 58, "Enviar", Applied},
    {Key::SaveAsCaption, 59, "Guardar como...", Applied},
    {Key::FirmwareSendCaption, 60, "Enviar", Applied},
    {Key::TwoPhaseCaption, 61, "Envío con fase 1 y 2", Applied},
    {Key::AddChecksumCaption, 62, "Añadir checksum", Applied},
    {Key::FlowNone, 63, "Ninguno", Applied},
    {Key::ParityNone, 64, "Ninguna", Applied},
    {Key::ParityEven, 65, "Par", Applied},
    {Key::ParityOdd, 66, "Impar", Applied},
    {Key::ParityMark, 67, "Marca", Applied},
    {Key::ParitySpace, 68, "Espacio", Applied},
    {Key::SerialGroupCaption, 69, " Puerto Serie ", Applied},
    {Key::StatusGroupCaption, 70, " Estado ", Applied},
    {Key::ParallelGroupCaption, 71, " Puerto Paralelo ", Applied},
    {Key::CommandGroupCaption, 72, " Comando ", Applied},
    {Key::FirmwareStatusCaption, 73, " Estado ", Applied},
    {Key::LanguageGroupCaption, 74, " Idioma ", Applied},
    {Key::TerminalGroupCaption, 75, " Terminal ", Applied},
    {Key::TaskCaption, 76, "Tarea :", Applied},
    {Key::SerialSpeedCaption, 77, "Velocidad : ", Applied},
    {Key::DataBitsCaption, 78, "Bits de Datos : ", Applied},
    {Key::FirmwareAddressCaption, 79, "Dirección : ", Applied},
    {Key::StrobeDelayCaption, 80, "Retardo Strobe : ", Applied},
    {Key::EepromAddressCaption, 81, "Dirección :", Applied},
    {Key::FirmwareTaskCaption, 82, "Tarea :", Applied},
    {Key::FirmwareStatusAddressCaption, 83, "Dirección :", Applied},
    {Key::FirmwareErrorsCaption, 84, "Errores :", Applied},
    {Key::ContributorsHeading, 85, "Programa realizado gracias a las aportaciones de todas estas personas :", Applied},
    {Key::ContactNote, 86, "Las peticiones, informes de errores y modificaciones enviadmelas al foro", Applied},
    {Key::FlowControlCaption, 87, "Control de Flujo : ", Applied},
    {Key::StopBitsCaption, 88, "Bits de Parada : ", Applied},
    {Key::EepromErrorsCaption, 89, "Errores :", Applied},
    {Key::LanguageCaption, 90, "Idioma : ", Applied},
    {Key::IoIntervalCaption, 91, "Intervalo de Entrada/Salida : ", Applied},
    {Key::Negotiation1DelayCaption, 92, "Retardo Negociación 1: ", Applied},
    {Key::ParityCaption, 93, "Paridad : ", Applied},
    {Key::Negotiation2DelayCaption, 94, "Retardo Negociación 2: ", Applied},
    {Key::Negotiation3DelayCaption, 95, "Retardo Negociación 3: ", Applied},
    {Key::Negotiation4DelayCaption, 96, "Retardo Negociación 4: ", Applied},
    {Key::Opening2DelayCaption, 97, "Retardo Apertura 2: ", Applied},
    {Key::Opening1DelayCaption, 98, "Retardo Apertura 1: ", Applied},
    {Key::Closing1DelayCaption, 99, "Retardo Clausura 1: ", Applied},
    {Key::BusyDelayCaption, 100, "Retardo Busy : ", Applied},
    {Key::VerifyDelayCaption, 101, "Retardo Verificación : ", Applied},
    {Key::StartDelayCaption, 102, "Retardo Comienzo Env. : ", Applied},
    {Key::ByteDelayCaption, 103, "Retardo entre bytes :", Applied},
    {Key::Closing2DelayCaption, 104, "Retardo Clausura 2: ", Applied},
    // The forum of the contact note on the About page.
    {Key::ForumAddress, 105, "https://tevarro.example.org/foro", Applied},
    {Key::PortCaption, 106, "Puerto : ", Applied},
    {Key::CommandDl, 107, "DL (K2002)", Applied},
    {Key::CommandPl, 108, "PL (K6003 o K7003)", Applied},
    {Key::CommandFl, 109, "FL (K6003, K7003 o K2501)", Applied},
    {Key::LogSaveCaption, 110, "Guardar como...", Applied},
    {Key::LogClearCaption, 111, "Borrar", Applied},
    {Key::LogCopyCaption, 112, "Copiar", Applied},
    {Key::TextFileFilter, 113, "Archivo de Texto (TXT)|*.txt|Todos los archivos (*.*)|*.*", Kept},
    {Key::LengthCaption, 114, "Longitud : ", Applied},
    {Key::CpuCodeCaption, 115, "Código de la CPU", Applied},
    {Key::DcuResetOn, 116, "Reset DCU activado", Kept},
    {Key::DcuRunTestIdle, 117, "Estado de la DCU : Run-Test/Idle", Kept},
    {Key::ReceivingData, 118, "Recibiendo datos...", Kept},
    {Key::ErrorAtAddress, 119, "Se ha producido un error en la dirección : ", Kept},
    {Key::FirmwareRead, 120, "¡ Firmware leído con éxito !", Kept},
    {Key::DcuResetOff, 121, "Reset DCU desactivado", Kept},
    {Key::CpuType, 122, "Tipo de CPU : ", Kept},
    {Key::BadCpuCode, 123, "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag esté bien construido.", Kept},
    {Key::UnknownCpuCode, 124, "¡Código de CPU desconocido!  Comprueba que el decodificador esté encendido y que el jtag esté bien construido.", Kept},
    {Key::FlashTableSource, 125, "Tabla canales FLASH", Applied},
    {Key::FileSource, 126, "Archivo", Applied},
    {Key::RamTableSource, 127, "Tabla canales RAM", Applied},
    {Key::TuningPage, 128, "Sintonización", Applied},
    {Key::MoveToCaption, 129, "Mover a", Applied},
    {Key::EditCaption, 130, "Editar", Applied},
    {Key::ActiveSectionsCaption, 131, " Secciones Activas ", Applied},
    {Key::SourceGroupCaption, 132, " Usar ", Applied},
    {Key::TableImageFilter, 133, "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Archivo RAM (BIN)|*.bin", Kept},
    {Key::TcsPositionCaption, 134, "Canales (TCS) :", Applied},
    {Key::TptPositionCaption, 135, "Transp. (TPT) :", Applied},
    {Key::TcsSettingCaption, 136, "Posición TCS :", Applied},
    {Key::TptSettingCaption, 137, "Posición TPT :", Applied},
    {Key::LnbLowCaption, 138, "Frec. LNB Bajo :", Applied},
    {Key::LnbHighCaption, 139, "Frec. LNB Alto :", Applied},
    {Key::DefaultSymbolRateCaption, 140, "Symbol Rate :", Applied},
    {Key::NameCaption, 141, "Nombre : ", Kept},
    {Key::TransponderCaption, 142, "Transpondedor : ", Kept},
    {Key::VideoPidCaption, 143, "Video PID : ", Kept},
    {Key::ServiceIdCaption, 144, "Service ID : ", Kept},
    {Key::VideoEcmCaption, 145, "Video ECM : ", Kept},
    {Key::AudioPidCaption, 146, "Audio PID : ", Kept},
    {Key::PcrPidCaption, 147, "PCR PID : ", Kept},
    {Key::AudioEcmCaption, 148, "Audio ECM : ", Kept},
    {Key::StatusCaption, 149, " Status : ", Both},
    {Key::ActiveCaption, 150, "Activo", Both},
    {Key::ParentalLockCaption, 151, "Bloqueo Parental", Both},
    {Key::FavouriteCaption, 152, "Favorito", Both},
    {Key::ChannelsOnTransponderCaption, 153, "Canales en ese transpondedor : ", Kept},
    {Key::FrequencyCaption, 154, "Frecuencia : ", Kept},
    {Key::PolarisationCaption, 155, "Polarización : ", Kept},
    {Key::TransponderInfoCaption, 156, " Información del transpondedor : ", Kept},
    {Key::Ok, 157, "Ok", Kept},
    {Key::Cancel, 158, "Cancelar", Kept},
    {Key::ChannelDialogTitle, 159, "Información del canal", Kept},
    {Key::TransponderDialogTitle, 160, "Información de los Transpondedores", Kept},
    {Key::TransponderFrequencyCaption, 161, "Frecuencia del Transpondedor : ", Kept},
    {Key::TunerFrequencyCaption, 162, "Frecuencia del Sintonizador : ", Kept},
    {Key::NetworkIdCaption, 163, "Network ID : ", Kept},
    {Key::TransponderIdCaption, 164, "Transponder ID : ", Kept},
    {Key::FecCaption, 165, "FEC : ", Both},
    {Key::PolarityCaption, 166, "Polaridad : ", Kept},
    {Key::Tone22kCaption, 167, "22KHz : ", Kept},
    {Key::SymbolRateCaption, 168, "Symbol Rate : ", Both},
    {Key::ChannelsCaption, 169, "Canales : ", Kept},
    {Key::TransponderChannelsCaption, 170, "Canales en ese transpondedor : ", Kept},
    {Key::SectionChooserTitle, 171, "Secciones activas", Kept},
    {Key::ChooseSectionCaption, 172, "Elige una de las siguientes secciones : ", Kept},
    {Key::NameHeading, 173, "NOMBRE", Both},
    {Key::ChannelTransponderHeading, 174, "TRSP", Both},
    {Key::SidHeading, 175, "SID", Both},
    {Key::VpidHeading, 176, "VPID", Both},
    {Key::ApidHeading, 177, "APID", Both},
    {Key::VecmHeading, 178, "VECM", Both},
    {Key::AecmHeading, 179, "AECM", Both},
    {Key::PcrHeading, 180, "PCR", Both},
    {Key::StatusHeading, 181, "STA", Both},
    {Key::SectionHeading, 182, "Sección", Kept},
    {Key::ContentsHeading, 183, "Contenido", Kept},
    {Key::FrequencyHeading, 184, "FREC", Both},
    {Key::TransponderNumberHeading, 185, "TRSP", Both},
    {Key::NetworkHeading, 186, "NET", Both},
    {Key::FecHeading, 187, "FEC", Both},
    {Key::PolarityHeading, 188, "POL", Both},
    {Key::SymbolRateHeading, 189, "SR", Both},
    {Key::Tone22kHeading, 190, "22KHz", Both},
    {Key::ChannelCountHeading, 191, "CAN", Both},
    {Key::TheAddress, 192, "¡ La dirección ", Kept},
    {Key::HoldsABadValue, 193, " contiene un dato erroneo !", Kept},
    {Key::RamListHasNoTransponders, 194, "¡ La lista de canales en memoria no tiene transpondedores !", Kept},
    {Key::NoChannelListLoaded, 195, "¡ No hay ninguna lista de canales cargada !", Kept},
    {Key::NoTransponderTable, 196, "¡ No se ha encontrado ninguna tabla de transpondedores !", Kept},
    {Key::NoChannelTable, 197, "¡ No se ha encontrado ninguna tabla de canales !", Kept},
    {Key::JtagFlashWriteMissing, 198, "La función de escritura en Flash a través del JTag todavía no está implementada.", Kept},
    {Key::DataSent, 199, "¡ Datos enviados con éxito !", Kept},
    {Key::FileInUse, 200, "No se puede abrir el archivo porque otra aplicación lo está usando.", Kept},
    {Key::FindCaption, 201, "Encontrar...", Applied},
    {Key::NoChannelOfThatName, 202, "¡ No hay ningún canal con ese nombre !", Kept},
    {Key::ChannelSearchTitle, 203, "Buscar canal", Kept},
    {Key::ChannelNameCaption, 204, "Nombre del canal : ", Kept},
    {Key::SearchCaption, 205, "Buscar", Kept},
    {Key::ChannelTablePage, 206, "Tabla de Canales", Applied},
    {Key::TransponderTablePage, 207, "Tabla de Transpondedores", Applied},
    {Key::ReceiveFileFilter, 208, "Archivo Binario (BIN)|*.bin|Archivo RCU (RCU)|*.rcu|Archivo RCS (RCS)|*.rcs|Todos los archivos (*.*)|*.*", Kept},
    {Key::SatelliteHeading, 209, "SAT", Both},
    {Key::BandHeading, 210, "BANDA", Both},
    {Key::SatelliteCaption, 211, "Satélite :", Both},
    {Key::SummaryFrequencyCaption, 212, "Frecuencia :", Applied},
    {Key::SummaryPolarityCaption, 213, "Polaridad :", Applied},
    {Key::SummaryFecCaption, 214, "FEC :", Applied},
    {Key::SummarySymbolRateCaption, 215, "Symbol Rate :", Applied},
    {Key::SummaryChannelsCaption, 216, "Canales :", Applied},
    {Key::BandCaption, 217, "Banda :", Both},
    {Key::TransponderNumberCaption, 218, "Núm. Transp.:", Applied},
    {Key::TransponderGroupCaption, 219, " Transpondedor ", Applied},
    {Key::SatelliteANameCaption, 220, "Nombre Satélite A :", Applied},
    {Key::SatelliteBNameCaption, 221, "Nombre Satélite B :", Applied},
    {Key::JtagGroupCaption, 222, " JTag ", Applied},
    {Key::TckDurationCaption, 223, "Duración TCK :", Applied},
    {Key::CyclesUnit, 224, "ciclos", Applied},
    {Key::MillisecondsUnit, 225, "ms", Applied},
    {Key::FrameFileFilter, 226, "Archivo RAM (BIN)|*.bin|Todos los archivos (*.*)|*.*", Kept},
    {Key::FirmwareFileFilter, 227, "Archivo Binario (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Todos los archivos (*.*)|*.*", Kept},
    {Key::PicturePage, 228, "Imagen", Both},
    {Key::CapturedPictureSource, 229, "Imagen capturada", Applied},
    {Key::StatusSpeedCaption, 230, "Velocidad :", Both},
    {Key::StatusTimeLeftCaption, 231, "Tiempo rest.:", Both},
    {Key::JpegQualityCaption, 232, "Calidad de la imagen JPEG :", Both},
    {Key::CaptureSizeCaption, 233, "Tamaño de la imagen capturada :", Both},
    {Key::PictureFormatCaption, 234, "Formato de la imagen :", Both},
    {Key::KeepFormatCaption, 235, "No cambiar el formato", Both},
    {Key::BytesPerSecond, 236, "b/s", Kept},
    {Key::Seconds, 237, "seg", Kept},
    {Key::KilobytesPerSecond, 238, "Kb/seg", Kept},
    {Key::CopyCaption, 239, "Copiar", Applied},
    {Key::PasteCaption, 240, "Pegar", Applied},
    {Key::ChannelCountCaption, 241, "Número de canales :", Applied},
    {Key::TransponderCountCaption, 242, "Número de transp. :", Applied},
    // Table images end in .rcs (as in traduc133 and traduc227); "*.rsc" would hide them.
    {Key::TableAppendFilter, 243, "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs", Kept},
    {Key::AppendFileCaption, 244, "Añadir archivo...", Applied},
    {Key::LengthGroupCaption, 245, " Longitud ", Applied},
    {Key::LengthWholeEeprom, 246, "Toda la Eeprom", Applied},
    {Key::LengthTo0AF, 247, "0x000 -> 0x0AF", Applied},
    {Key::LengthSelectedRow, 248, "Fila Seleccionada", Applied},
    {Key::TrapAddressCaption, 249, "Dirección Trap :", Applied},
    {Key::FlashStartCaption, 250, "Dirección Inicial de la Flash :", Applied},
    {Key::FlashTypeCaption, 251, "Tipo de Flash :", Applied},
    {Key::VerifyFlashWriteCaption, 252, "Verificar escritura en Flash", Applied},
    {Key::ForceAllBlocksCaption, 253, "Forzar escritura en todos los bloques", Applied},
    {Key::CheckLptCaption, 254, "Comprobar LPT", Applied},
    {Key::CheckingAddress, 255, "Comprobando la dirección : ", Kept},
    {Key::FlashBlockUnchanged, 256, "Los datos en la flash son identicos. Saltamos al siguiente bloque...", Kept},
    {Key::VerifyingAddress, 257, "Verificando la dirección : ", Kept},
    {Key::VerificationFailed, 258, "Error en la verificación.", Kept},
    {Key::JtagSendFailed, 259, "Error en el envio por Jtag.", Kept},
    {Key::CheckJtagInterface, 260, "Comprueba que el Interfaz Jtag esté bien construido", Kept},
    {Key::CheckTrapAndDestination, 261, "y que las direcciones Trap y destino son las correctas.", Kept},
    {Key::OutsideFlashChip, 262, "La direccion especificada no está dentro del integrado de Flash.", Kept},
    {Key::TrapStartFailed, 263, "Se produjo un error en el inicio de la rutina Trap. Comprueba que :", Kept},
    {Key::TrapStartCheckAddresses, 264, "1.- La dirección Trap y destino son las correctas.", Kept},
    {Key::TrapStartCheckFile, 265, "2.- El archivo trap.bin está en el directorio de Tevarro.", Kept},
    {Key::TrapStartCheckInterface, 266, "3.- El interfaz Jtag está bien construido.", Kept},
    {Key::ErasingBlock, 267, "Borrando bloque : ", Kept},
    {Key::SendingDataTo, 268, "Enviando datos a la dirección : ", Kept},
    {Key::CustomModel, 269, "Personalizado", Both},
    {Key::CutCaption, 270, "Cortar", Applied},
    {Key::DecoderModelCaption, 271, "Modelo y placa de decodificador :", Applied},
    {Key::InteractiveChipCaption, 272, " Integrado con Sofware Interactivo ", Applied},
    {Key::ChannelListChipCaption, 273, " Integrado con Lista de Canales ", Applied},
    {Key::AddFirmwareChecksumCaption, 274, "Añadir checksum al firmware", Applied},
    {Key::TrapFileNotFound, 275, "No se ha encontrado el fichero trap.bin", Kept},
    {Key::TrapInitFailed, 276, "Fallo en la inicialización de la rutina Trap", Kept},
    {Key::WaitStartBitsCaption, 277, "Bits WaitStart :", Applied},
    {Key::UnknownCaption, 278, "Desconocido", Both},
    {Key::EncryptionCaption, 279, "Encriptación :", Both},
    {Key::EncryptionNoChange, 280, "No cambiar", Both},
    {Key::HexEditorPage, 281, "Editor Hexadecimal", Applied},
    {Key::InterpretedFieldsPage, 282, "Datos Interpretados", Applied},
    {Key::Satellite1Caption, 283, "Satélite 1", Applied},
    {Key::Satellite2Caption, 284, "Satélite 2", Applied},
    {Key::SatelliteNameCaption, 285, "Nombre del satélite :", Applied},
    {Key::AntennaNumberCaption, 286, "Número de antena :", Applied},
    {Key::LnbFrequencyCaption, 287, "Frec. LNB :", Applied},
    {Key::CountryCaption, 288, "Pais :", Applied},
    {Key::ProviderIdCaption, 289, "Provider ID :", Applied},
    {Key::SoftwareVersionCaption, 290, "Versión del Software :", Applied},
    {Key::SortProviderIdCaption, 291, "Provider ID para ordenar canales :", Applied},
    {Key::PrimaryAudioCaption, 292, "Idioma del audio primario :", Applied},
    {Key::SecondaryAudioCaption, 293, "Idioma del audio secundario :", Applied},
    {Key::SubtitlesCaption, 294, "Idioma de subtítulos :", Applied},
    {Key::LastChannelCaption, 295, "Último canal visto :", Applied},
    {Key::SectionsCaption, 296, "Secciones activas :", Applied},
    {Key::LuminosityCaption, 297, "Luminosidad :", Applied},
    {Key::ColourSystemCaption, 298, "Sistema de color :", Applied},
    {Key::StartupModeCaption, 299, "Modo de arranque del decodificador :", Applied},
    {Key::DiseqcCaption, 300, "Diseqc :", Applied},
    {Key::CountryCodeCaption, 301, "Código del pais :", Applied},
    {Key::SerialNumberCaption, 302, "Número de serie del decodificador :", Applied},
    {Key::EpgCaption, 303, "EPG :", Applied},
    {Key::OtherChoice, 304, "otro", Both},
    {Key::Sections01Bct14, 305, "0 y 1 (BCT14xx)", Applied},
    {Key::Sections02Bct14, 306, "0 y 2 (BCT14xx)", Applied},
    {Key::Sections12Bct14, 307, "1 y 2 (BCT14xx)", Applied},
    {Key::LuminosityLow, 308, "Baja", Applied},
    {Key::LuminosityMediumLow, 309, "Media Baja", Applied},
    {Key::LuminosityMediumHigh, 310, "Media Alta", Applied},
    {Key::LuminosityHigh, 311, "Alta", Applied},
    {Key::StartupStandBy, 312, "Stand-By", Applied},
    {Key::StartupOn, 313, "Encendido", Applied},
    {Key::EpgSpanish, 314, "Español", Applied},
    {Key::EpgFrench, 315, "Francés", Applied},
    {Key::EpgDutch, 316, "Holandés", Applied},
    {Key::EpgItalian, 317, "Italiano", Applied},
    {Key::EpgPolish, 318, "Polaco", Applied},
    {Key::EpgAll, 319, "Todos", Applied},
    {Key::EpgMinimum, 320, "Mínimo", Applied},
    {Key::EpgNone, 321, "Ninguno", Applied},
    {Key::EraseChipCaption, 322, "Borrar Chip", Applied},
    {Key::EraseMethodCaption, 323, " Método de borrado ", Applied},
    {Key::EraseByBlocks, 324, "Por bloques", Applied},
    {Key::EraseInOneCommand, 325, "Con un solo comando", Applied},
    {Key::ErasingChip, 328, "Borrando chip : ", Kept},
    {Key::ReadingEeprom, 329, "Leyendo la eeprom...", Kept},
    {Key::WritingEeprom, 330, "Escribiendo en la eeprom...", Kept},
    {Key::Attention, 331, "¡ A T E N C I Ó N !", Kept},
    {Key::ChipEraseMayDestroy, 332, "¡ Borrar todo un integrado puede destruir el decodificador !", Kept},
    {Key::ChipEraseNotNeeded, 333, "Tevarro NO NECESITA BORRAR TODO EL INTEGRADO antes de enviar el firmware", Kept},
    {Key::ChipEraseCancelAdvice, 334, "Si no estás absolutamente seguro de lo que haces, pulsa CANCEL.", Kept},
    {Key::BlockEraseFailed, 335, "Se produjo un error borrando el bloque :", Kept},
    {Key::ChipEraseFailed, 336, "Se produjo un error borrando el chip.", Kept},
    {Key::BadStartAddress, 337, "¡ La dirección inicial es erronea !", Kept},
    {Key::EepromWriteFailed, 338, "¡ Se produjo un error escribiendo en la eeprom !", Kept},
    {Key::EepromImageFilter, 339, "Archivo Eeprom (BIN)|*.bin|Todos los archivos (*.*)|*.*", Kept},
    {Key::EepromReadFailed, 340, "¡ Se produjo un error leyendo la eeprom !", Kept},
    {Key::BadAddressOrLength, 341, "¡ Dirección o longitud incorrecta !", Kept},
    {Key::BadAddress, 342, "¡ Dirección incorrecta !", Kept},
    {Key::AwaitingWriteEnd, 343, "Esperando la conclusión de la escritura...", Kept},
    {Key::TrapAddressInUse, 344, "No se pudo enviar la rutina trap porque la dirección trap está siendo utilizada.", Kept},
    {Key::DcuStatusReadFailed, 345, "Se produjo un error leyendo el registro de estado de la DCU. Verifica que el Jtag está bien construido.", Kept},
    {Key::VerificationPassed, 346, "¡ Verificación correcta !", Kept},
    {Key::Sections12Bct15, 347, "1 y 2 (BCT15xx)", Applied},
    {Key::Sections13Bct15, 348, "1 y 3 (BCT15xx)", Applied},
    {Key::Sections23Bct15, 349, "2 y 3 (BCT15xx)", Applied},
};

// Row i is key i, so the table is also the keys' index: an enumerator without its row, a row out
// of place or a number given twice stops the build.
constexpr bool RowsMatchTheKeys() {
  // The sizes are compared before anything else. With equal counts the loop below visits each key
  // value under kCount once, and kDefaults[i] exists for it. A key added without a row, or a row
  // without a key, makes the counts differ and ends the check here.
  if (std::size(kDefaults) != static_cast<std::size_t>(Key::kCount)) return false;
  // Starts one below the lowest number allowed, so that the first row, with number 0, passes the
  // rising test.
  int previous = -1;
  for (std::size_t i = 0; i < std::size(kDefaults); ++i) {
    const MessageDefault& row = kDefaults[i];
    // Row uses the value of a key as an index, so position and key must agree. If TaskRead and
    // TaskWrite at positions 4 and 5 were swapped, this would fail at i = 4; otherwise
    // Row(Key::TaskRead) would return the wording of TaskWrite.
    if (row.key != static_cast<Key>(i)) return false;
    // One comparison with the row before shuts out both duplicates and numbers out of order: after
    // 56 the next row may hold 58, but not 56 again or 12. As the numbers rise from above -1, none
    // is negative, and the upper limit keeps each of them a valid index into kKeyOf.
    if (row.number <= previous || row.number >= MessageCatalogue::kKeyCount) return false;
    // These three numbers lie inside the range but belong to no text. With them refused here,
    // kKeyOf keeps -1 at their places and KeyOfNumber answers nullopt. They are also the reason
    // why number and key value part: key 57 has number 58, and from key 325 on the number is three
    // higher, 328.
    if (row.number == 57 || row.number == 326 || row.number == 327) return false;
    // Without this step each row would be compared with -1, and a repeated number would go
    // through.
    previous = row.number;
  }
  return true;
}
// Evaluated while compiling, so nothing has to check the table at run time: Row, ResetToDefaults
// and the filling of kKeyOf all index with keys or numbers from these rows and rely on it. A new
// text needs an enumerator and a row at the same position, with a number that keeps the order; a
// number past 349 needs a larger kKeyCount as well.
static_assert(RowsMatchTheKeys(), "one row per key, in the keys' order, numbers rising and below 350");
// Ties the count the class gives out to the enum. The table has 347 rows, which are the 350
// numbers less the three that are not in use. After a key is added, the build stops here unless
// kUsedKeyCount has followed.
static_assert(static_cast<int>(Key::kCount) == MessageCatalogue::kUsedKeyCount);

// Key of each number, -1 for numbers not in use.
constexpr std::array<std::int16_t, MessageCatalogue::kKeyCount> kKeyOf = [] {
  std::array<std::int16_t, MessageCatalogue::kKeyCount> keys{};
  // Zero is a real key, Key::CodeSeparator, so the zeros the braces leave cannot stand for an
  // unused number. -1 can, because no position in the table is negative. Numbers the loop below
  // does not reach keep this mark.
  keys.fill(-1);
  // Turns the table round: the position of a row, which is its key, is stored under its number.
  // SendCaption, at position 57 with number 58, gives keys[58] = 57, while keys[57] stays -1. Each
  // number is a valid index because RowsMatchTheKeys has checked its range, and the highest
  // position, 346, fits in 16 bits.
  for (std::size_t i = 0; i < std::size(kDefaults); ++i)
    keys[static_cast<std::size_t>(kDefaults[i].number)] = static_cast<std::int16_t>(i);
  return keys;
}();

// Key::kCount, and numbers cast past it, name no text.
constexpr MessageDefault kNoRow{Key::kCount, -1, {}, Kept};

// The lookup shared by the static queries DefaultText, IsKept, IsApplied and NumberOf. It indexes
// the table directly instead of searching it. The reference is to a constant that lives as long as
// the program, for an unknown key too, so callers need no null test and tell the unknown case by
// the number -1 or the empty text.
const MessageDefault& Row(Key key) {
  // Should a cast have produced a negative key, the conversion to std::size_t turns it into a very
  // large index, so the single comparison below refuses values at both ends.
  const auto i = static_cast<std::size_t>(key);
  // Key::kCount has the value 347, equal to the size of the table, and is the first value refused;
  // Sections23Bct15, with 346, is the last one found.
  return i < std::size(kDefaults) ? kDefaults[i] : kNoRow;
}

}  // namespace

// A view of the table itself, not a copy. The table has static storage, so the span and the texts
// in its rows stay valid for the whole run. LoadLanguage walks the rows to ask the language file
// for each key by name, and takes row.text as the model for the blanks at either end.
std::span<const MessageDefault> MessageCatalogue::Defaults() { return kDefaults; }

// Gives the Spanish wording whatever language has been loaded, because it reads the table and not
// texts_. Render falls back on it when it has no catalogue. Blanks at the ends are part of the
// view, as in " Estado ", and a key without a row gives an empty one.
std::string_view MessageCatalogue::DefaultText(Key key) { return Row(key).text; }

// True for rows marked Kept or Both. The number has to be tested as well, since kNoRow is itself
// marked Kept: without that test Key::kCount would pass for a kept text.
bool MessageCatalogue::IsKept(Key key) { return Row(key).number >= 0 && Row(key).use != Applied; }

// True for rows marked Applied or Both, so this is not the opposite of IsKept: StatusCaption,
// marked Both, is true in the two of them. For a key without a row both answer false. The mark of
// kNoRow would already give false here; the number test makes the answer independent of that mark.
bool MessageCatalogue::IsApplied(Key key) { return Row(key).number >= 0 && Row(key).use != Kept; }

// The name under which a language file holds the text, its number written without leading zeros.
// Key::SendCaption gives traduc58 although its value is 57: were the value used instead of
// NumberOf, the texts of a file would land on the wrong keys from there on. A key without a row
// gives traduc-1, which is the name of no text.
std::string MessageCatalogue::KeyName(Key key) { return "traduc" + std::to_string(NumberOf(key)); }

// The way back from a number to its key: for a key that has a row, KeyOfNumber(NumberOf(key))
// returns that same key. It reads the prepared index kKeyOf instead of searching the rows. The
// empty result covers two cases, a number outside the range and a number inside it that no text
// uses.
std::optional<Key> MessageCatalogue::KeyOfNumber(int number) {
  // Has to come before the lookup. The index is cast to an unsigned type there, and -1, which
  // NumberOf gives for an unknown key, would point far past the end of the array.
  if (number < 0 || number >= kKeyCount) return std::nullopt;
  const std::int16_t key = kKeyOf[static_cast<std::size_t>(number)];
  // Numbers 57, 326 and 327 end here. Without the test their -1 would be cast to a Key that has no
  // row, and the caller would take it for a real one.
  if (key < 0) return std::nullopt;
  // The stored value is the position of the row, which equals the value of the key, so the cast
  // restores the enumerator: number 328 finds 325, which is Key::ErasingChip.
  return static_cast<Key>(key);
}

// The number belongs to the names used in language files and must not be taken for the key's value
// or used to index texts_. A result of -1 means that the key has no row.
int MessageCatalogue::NumberOf(Key key) { return Row(key).number; }

// Fills the texts before anyone can read them, so a catalogue shows the Spanish defaults even if
// no language file is ever loaded. LoadLanguage begins with the same call, so a fresh catalogue
// and a reused one start from the same state.
MessageCatalogue::MessageCatalogue() { ResetToDefaults(); }

// Reads the current wording, which is the default until SetText replaces it. The result refers to
// the stored string, so a later SetText or ResetToDefaults changes what the caller sees through
// it. Take a copy when the words must outlast a change of language; Render does so by appending
// them to its output.
const std::string& MessageCatalogue::Text(Key key) const {
  // A reference to a temporary string would dangle as soon as the function returned. Being static,
  // this one string outlives the call and serves every unknown key.
  static const std::string kEmpty;
  const auto i = static_cast<std::size_t>(key);
  // Compares with the size of texts_ itself, the container that is indexed, and not with that of
  // the table. A key past its end gives the empty text instead of a read outside the container.
  return i < texts_.size() ? texts_[i] : kEmpty;
}

// Replaces one text until the next ResetToDefaults; the table stays as it is, so DefaultText still
// gives the Spanish words. An empty text would be stored as it stands and hide the default, which
// is why LoadLanguage skips empty values first. Blanks at the ends are not added here either: the
// caller has to bring them, as LoadLanguage does through WithEdgeBlanksOf.
void MessageCatalogue::SetText(Key key, std::string text) {
  const auto i = static_cast<std::size_t>(key);
  // A key out of range is ignored without a sign to the caller, in step with Text, which answers
  // such a key with an empty string.
  if (i < texts_.size()) texts_[i] = std::move(text);
}

// Puts back the catalogue texts and the own texts together. LoadLanguage calls it first and then
// overwrites only what the file supplies: a translation that has traduc4 but lacks traduc5 shows
// its own word for TaskRead and the Spanish "Envía" for TaskWrite, not a word of the language
// loaded before.
void MessageCatalogue::ResetToDefaults() {
  // There is no bounds test here: the keys of the rows run from 0 to 346, as RowsMatchTheKeys has
  // established, and texts_ must have room for all of them from the start. The table holds views
  // of constant text, hence the copy into a string that SetText can replace later.
  for (const MessageDefault& row : kDefaults) texts_[static_cast<std::size_t>(row.key)] = std::string(row.text);
  // This does more than clear the locale: SetLocale also rewrites the own texts and so drops those
  // that SetOwnText had put in place. Without it, a reset catalogue would mix Spanish catalogue
  // texts with own texts of the previous language.
  SetLocale(std::string());
}

// Chooses the language of the own texts and leaves the catalogue texts alone. It refills own_ for
// each row of kOwnTexts, so wording set earlier through SetOwnText is lost. The order in
// LoadLanguage follows from this: reset, then SetLocale, then SetOwnText for what the file
// supplies. A call after that would undo the file's own texts.
void MessageCatalogue::SetLocale(std::string locale) {
  // Must come before the loop, which reads locale_ for each row; the other way round, the own
  // texts would be those of the previous locale. Once moved from, the parameter has no content to
  // rely on, so the loop uses the member.
  locale_ = std::move(locale);
  // The slot is chosen by the id of the row and not by its position, so this loop does not depend
  // on the order of kOwnTexts. Each wording is copied into own_, where SetOwnText can later
  // replace it without touching the built-in texts.
  for (const OwnTextRow& row : kOwnTexts) own_[static_cast<std::size_t>(row.id)] = std::string(OwnTextFor(row.id, locale_));
}

}  // namespace tevarro

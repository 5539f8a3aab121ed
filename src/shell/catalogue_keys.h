// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names for the catalogue keys the code looks up by itself (messages, file-type lists, status
// words, the captions a window sets by itself). A key is traduc<number>; the Spanish default is
// quoted so that a reader sees the text. Lists of keys that belong to one table (a page's column
// headings, the configuration lists' entries) stay in that table.

namespace tevarro::msg {

// EEPROM transfer: the status group's task, speed and time units, closing messages.
inline constexpr int kTaskRead = 4;                // "Recibe"
inline constexpr int kTaskWrite = 5;               // "Envía"
inline constexpr int kTaskVerify = 6;              // "Verifica"
inline constexpr int kRetryLimitReached = 19;      // "Se ha llegado al limite de reintentos. "
inline constexpr int kContactTheAuthor = 20;       // "Contacte con el autor de este programa."
inline constexpr int kEepromRead = 21;             // "¡ Eeprom leída con éxito !"
inline constexpr int kEepromWritten = 22;          // "¡ Eeprom escrita con éxito !"
inline constexpr int kLineDiffers = 23;            // "¡ Esta línea no es igual que la original !"
inline constexpr int kLineVerified = 24;           // "Línea verificada."
inline constexpr int kVerifyRetryLimitReached = 25;  // "Se ha llegado al límite de reintentos. "
inline constexpr int kVerifyCompleted = 26;        // "¡ Verificación completada !"
inline constexpr int kResultsInTheLog = 27;        // "Los resultados se encuentran en el log."
inline constexpr int kBytesPerSecond = 236;        // "b/s"
inline constexpr int kSeconds = 237;               // "seg"

// EEPROM image and files.
inline constexpr int kEepromFileFilter = 7;        // "Archivo de Texto Tevarro (TXT)|*.txt|...|Archivo Binario (BIN)|*.bin"
inline constexpr int kBadEepromFile = 8;           // "¡ Fichero de eeprom erróneo !"
inline constexpr int kLineLengthOf = 9;            // "La longitud de la línea " + number
inline constexpr int kIsWrongLength = 10;          // " es incorrecta."
inline constexpr int kCommandOfLine = 11;          // "El comando de la línea " + number
inline constexpr int kIsWrongCommand = 12;         // " es incorrecto"
inline constexpr int kBadHexOnLine = 13;           // "Valor hexadecimal inválido en la línea " + number
inline constexpr int kWrongFileLength = 14;        // "La longitud del fichero es incorrecto."
inline constexpr int kTheAddress = 192;            // "¡ La dirección " + address
inline constexpr int kHoldsABadValue = 193;        // " contiene un dato erroneo !"

// Serial link.
inline constexpr int kNoReply = 43;                // "¡ No hay respuesta del decodificador en ese puerto serie !"
inline constexpr int kNoReplyAdvice = 44;          // "Comprueba que está en Modo de Servicio y que el puerto es el adecuado."
inline constexpr int kNoReplySecondPhase = 45;     // "¡ No hay respuesta del decodificador a la segunda fase del envio del Firmware !"
inline constexpr int kNoReplyVerifyPhase = 46;     // "¡ No hay respuesta del decodificador a la verificación del envio del Firmware !"

// Shared by several pages and files.
inline constexpr int kReadFileCaption = 53;        // "Leer Archivo..."
inline constexpr int kSaveAsCaption = 59;          // "Guardar como..."
inline constexpr int kLogSaveCaption = 110;        // "Guardar como..."
inline constexpr int kLogClearCaption = 111;       // "Borrar"
inline constexpr int kLogCopyCaption = 112;        // "Copiar"
inline constexpr int kTextFileFilter = 113;        // "Archivo de Texto (TXT)|*.txt|Todos los archivos (*.*)|*.*"
inline constexpr int kOk = 157;                    // "Ok"
inline constexpr int kCancel = 158;                // "Cancelar"
inline constexpr int kFileInUse = 200;             // "No se puede abrir el archivo porque otra aplicación lo está usando."

// Tuning tables.
inline constexpr int kTableImageFilter = 133;      // "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Archivo RAM (BIN)|*.bin"
inline constexpr int kTableSaveFilter = 15;        // "Archivo Binario (BIN)|*.bin|...|Todos los archivos (*.*)|*.*"
inline constexpr int kTableAppendFilter = 243;     // "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs"
inline constexpr int kNoTransponderTable = 196;    // "¡ No se ha encontrado ninguna tabla de transpondedores !"
inline constexpr int kNoChannelTable = 197;        // "¡ No se ha encontrado ninguna tabla de canales !"
inline constexpr int kNoChannelOfThatName = 202;   // "¡ No hay ningún canal con ese nombre !"

// Parallel link and firmware upload.
inline constexpr int kPhase2TimedOut = 1;          // "Ha pasado el tiempo de espera en la fase 2 de negociación."
inline constexpr int kPhase6AckLow = 2;            // "Error en la fase 6 de negociación. Ack Low"
inline constexpr int kPhase6SelectHigh = 3;        // "Error en la fase 6 de negociación. Select High"
inline constexpr int kTaskSending = 16;            // "Enviando"
inline constexpr int kLinkStateAfterOpening = 28;  // "Estado tras apertura y negociación: "
inline constexpr int kOpeningLpt = 29;             // "Abriendo LPT1"
inline constexpr int kTermination1Failed = 30;     // "Terminación 1 erronea."
inline constexpr int kLinkStateNow = 31;           // "Estado actual: "
inline constexpr int kSendingFile = 32;            // "Enviando archivo..."
inline constexpr int kErrorAtPosition = 33;        // "Error en la posición "
inline constexpr int kCorrectingTheError = 34;     // ". Continuo la transmisión corrigiendo el error..."
inline constexpr int kRecoveryFailed = 35;         // "Error en la recuperación de un error anterior."
inline constexpr int kClosingLpt = 36;             // "Cerrando LPT1"
inline constexpr int kTermination2Failed = 37;     // "Terminación 2 erronea."
inline constexpr int kAwaitingDecoder = 38;        // "Esperando respuesta del decodificador. Puede tardar algo más de un minuto..."
inline constexpr int kPortNotOpened = 39;          // "No se ha podido abrir el puerto paralelo."
inline constexpr int kUploadRefused = 40;          // "El decodificador no permite enviar ese archivo a esa dirección."
inline constexpr int kUploadSucceeded = 41;        // "¡ Actualización completada con éxito !"
inline constexpr int kUploadFailed = 42;           // "El decodificador informa que la actualización ha sido erronea."
inline constexpr int kRamListHasNoTransponders = 194;  // "¡ La lista de canales en memoria no tiene transpondedores !"
inline constexpr int kNoChannelListLoaded = 195;   // "¡ No hay ninguna lista de canales cargada !"
inline constexpr int kFirmwareFileFilter = 227;    // "Archivo Binario (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Todos los archivos (*.*)|*.*"
inline constexpr int kKilobytesPerSecond = 238;    // "Kb/seg"
// The firmware page's captions set one by one.
inline constexpr int kTwoPhaseCaption = 61;        // "Envío con fase 1 y 2"
inline constexpr int kShowProgressCaption = 17;    // "Mostrar Progreso"
inline constexpr int kCommandGroupCaption = 72;    // " Comando "
inline constexpr int kFirmwareStatusCaption = 73;  // " Estado "
inline constexpr int kFirmwareAddressCaption = 79; // "Dirección : "
inline constexpr int kSourceGroupCaption = 132;    // " Usar "
inline constexpr int kFirmwareSendCaption = 60;    // "Enviar"
inline constexpr int kCheckLptCaption = 254;       // "Comprobar LPT"

// Captured picture.
inline constexpr int kFrameFileFilter = 226;       // "Archivo RAM (BIN)|*.bin|Todos los archivos (*.*)|*.*"

// Configuration lists and EEPROM fields.
inline constexpr int kCustomModel = 269;           // "Personalizado": the first decoder model, the user's own flash layout
inline constexpr int kOtherChoice = 304;           // "otro": the hex box holds the value

// Window captions set one by one.
inline constexpr int kStatusGroupCaption = 70;      // " Estado "
inline constexpr int kActiveSectionsCaption = 131;  // " Secciones Activas "
inline constexpr int kTcsPositionCaption = 134;     // "Canales (TCS) :"
inline constexpr int kTptPositionCaption = 135;     // "Transp. (TPT) :"
inline constexpr int kStatusCaption = 149;          // " Status : "
inline constexpr int kActiveCaption = 150;          // "Activo"
inline constexpr int kParentalLockCaption = 151;    // "Bloqueo Parental"
inline constexpr int kFavouriteCaption = 152;       // "Favorito"
inline constexpr int kChannelsOnTransponderCaption = 153;  // "Canales en ese transpondedor : "
inline constexpr int kFrequencyCaption = 154;       // "Frecuencia : "
inline constexpr int kPolarisationCaption = 155;    // "Polarización : "
inline constexpr int kTransponderInfoCaption = 156; // " Información del transpondedor : "
inline constexpr int kChannelDialogTitle = 159;     // "Información del canal"
inline constexpr int kTransponderDialogTitle = 160; // "Información de los Transpondedores"
inline constexpr int kTransponderChannelsCaption = 170;  // "Canales en ese transpondedor : "
inline constexpr int kSectionChooserTitle = 171;    // "Secciones activas"
inline constexpr int kChooseSectionCaption = 172;   // "Elige una de las siguientes secciones : "
inline constexpr int kSectionHeading = 182;         // "Sección"
inline constexpr int kContentsHeading = 183;        // "Contenido"
inline constexpr int kChannelSearchTitle = 203;     // "Buscar canal"
inline constexpr int kChannelNameCaption = 204;     // "Nombre del canal : "
inline constexpr int kSearchCaption = 205;          // "Buscar"
inline constexpr int kChannelTablePage = 206;       // "Tabla de Canales"
inline constexpr int kTransponderTablePage = 207;   // "Tabla de Transpondedores"
inline constexpr int kSatelliteCaption = 211;       // "Satélite :"
inline constexpr int kTransponderGroupCaption = 219;  // " Transpondedor "
inline constexpr int kLengthGroupCaption = 245;     // " Longitud "
inline constexpr int kUnknownCaption = 278;         // "Desconocido"
inline constexpr int kEncryptionCaption = 279;      // "Encriptación :"
inline constexpr int kHexEditorPage = 281;          // "Editor Hexadecimal"
inline constexpr int kInterpretedFieldsPage = 282;  // "Datos Interpretados"

}  // namespace tevarro::msg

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
    {0, ", código: ", Kept},
    {1, "Ha pasado el tiempo de espera en la fase 2 de negociación.", Kept},
    {2, "Error en la fase 6 de negociación. Ack Low", Kept},
    {3, "Error en la fase 6 de negociación. Select High", Kept},
    {4, "Recibe", Kept},
    {5, "Envía", Kept},
    {6, "Verifica", Kept},
    {7, "Archivo de Texto Tevarro (TXT)|*.txt|Archivo de Texto Fendral (TXT)|*.txt|Archivo Binario (BIN)|*.bin", Kept},
    {8, "¡ Fichero de eeprom erróneo !", Kept},
    {9, "La longitud de la línea ", Kept},
    {10, " es incorrecta.", Kept},
    {11, "El comando de la línea ", Kept},
    {12, " es incorrecto", Kept},
    {13, "Valor hexadecimal inválido en la línea ", Kept},
    {14, "La longitud del fichero es incorrecto.", Kept},
    {15, "Archivo Binario (BIN)|*.bin|Archivo RCU (RCU)|*.rcu|Archivo RCS (RCS)|*.rcs|Archivo de Texto (TXT)|*.txt|Archivo HTML (HTM)|*.htm|Todos los archivos (*.*)|*.*", Kept},
    {16, "Enviando", Kept},
    {17, "Mostrar Progreso", Applied},
    {18, "Firmware (JTag)", Applied},
    {19, "Se ha llegado al limite de reintentos. ", Kept},
    {20, "Contacte con el autor de este programa.", Kept},
    {21, "¡ Eeprom leída con éxito !", Kept},
    {22, "¡ Eeprom escrita con éxito !", Kept},
    {23, "¡ Esta línea no es igual que la original !", Kept},
    {24, "Línea verificada.", Kept},
    {25, "Se ha llegado al límite de reintentos. ", Kept},
    {26, "¡ Verificación completada !", Kept},
    {27, "Los resultados se encuentran en el log.", Kept},
    {28, "Estado tras apertura y negociación: ", Kept},
    {29, "Abriendo LPT1", Kept},
    {30, "Terminación 1 erronea.", Kept},
    {31, "Estado actual: ", Kept},
    {32, "Enviando archivo...", Kept},
    {33, "Error en la posición ", Kept},
    {34, ". Continuo la transmisión corrigiendo el error...", Kept},
    {35, "Error en la recuperación de un error anterior.", Kept},
    {36, "Cerrando LPT1", Kept},
    {37, "Terminación 2 erronea.", Kept},
    {38, "Esperando respuesta del decodificador. Puede tardar algo más de un minuto...", Kept},
    {39, "No se ha podido abrir el puerto paralelo.", Kept},
    {40, "El decodificador no permite enviar ese archivo a esa dirección.", Kept},
    {41, "¡ Actualización completada con éxito !", Kept},
    {42, "El decodificador informa que la actualización ha sido erronea.", Kept},
    {43, "¡ No hay respuesta del decodificador en ese puerto serie !", Kept},
    {44, "Comprueba que está en Modo de Servicio y que el puerto es el adecuado.", Kept},
    {45, "¡ No hay respuesta del decodificador a la segunda fase del envio del Firmware !", Kept},
    {46, "¡ No hay respuesta del decodificador a la verificación del envio del Firmware !", Kept},
    {47, "Eeprom", Applied},
    {48, "Firmware (Paralelo+Serie)", Applied},
    {49, "Acerca de...", Applied},
    {50, "Configuración", Applied},
    {51, "Terminal", Applied},
    {52, "Recibir", Applied},
    {53, "Leer Archivo...", Applied},
    {54, "Borrar", Applied},
    {55, "Verificar", Applied},
    {56, "Valores por Defecto", Applied},
    {58, "Enviar", Applied},
    {59, "Guardar como...", Applied},
    {60, "Enviar", Applied},
    {61, "Envío con fase 1 y 2", Applied},
    {62, "Añadir checksum", Applied},
    {63, "Ninguno", Applied},
    {64, "Ninguna", Applied},
    {65, "Par", Applied},
    {66, "Impar", Applied},
    {67, "Marca", Applied},
    {68, "Espacio", Applied},
    {69, " Puerto Serie ", Applied},
    {70, " Estado ", Applied},
    {71, " Puerto Paralelo ", Applied},
    {72, " Comando ", Applied},
    {73, " Estado ", Applied},
    {74, " Idioma ", Applied},
    {75, " Terminal ", Applied},
    {76, "Tarea :", Applied},
    {77, "Velocidad : ", Applied},
    {78, "Bits de Datos : ", Applied},
    {79, "Dirección : ", Applied},
    {80, "Retardo Strobe : ", Applied},
    {81, "Dirección :", Applied},
    {82, "Tarea :", Applied},
    {83, "Dirección :", Applied},
    {84, "Errores :", Applied},
    {85, "Programa realizado gracias a las aportaciones de todas estas personas :", Applied},
    {86, "Las peticiones, informes de errores y modificaciones enviadmelas al foro", Applied},
    {87, "Control de Flujo : ", Applied},
    {88, "Bits de Parada : ", Applied},
    {89, "Errores :", Applied},
    {90, "Idioma : ", Applied},
    {91, "Intervalo de Entrada/Salida : ", Applied},
    {92, "Retardo Negociación 1: ", Applied},
    {93, "Paridad : ", Applied},
    {94, "Retardo Negociación 2: ", Applied},
    {95, "Retardo Negociación 3: ", Applied},
    {96, "Retardo Negociación 4: ", Applied},
    {97, "Retardo Apertura 2: ", Applied},
    {98, "Retardo Apertura 1: ", Applied},
    {99, "Retardo Clausura 1: ", Applied},
    {100, "Retardo Busy : ", Applied},
    {101, "Retardo Verificación : ", Applied},
    {102, "Retardo Comienzo Env. : ", Applied},
    {103, "Retardo entre bytes :", Applied},
    {104, "Retardo Clausura 2: ", Applied},
    // The forum of the contact note on the About page.
    {105, "https://tevarro.example.org/foro", Applied},
    {106, "Puerto : ", Applied},
    {107, "DL (K2002)", Applied},
    {108, "PL (K6003 o K7003)", Applied},
    {109, "FL (K6003, K7003 o K2501)", Applied},
    {110, "Guardar como...", Applied},
    {111, "Borrar", Applied},
    {112, "Copiar", Applied},
    {113, "Archivo de Texto (TXT)|*.txt|Todos los archivos (*.*)|*.*", Kept},
    {114, "Longitud : ", Applied},
    {115, "Código de la CPU", Applied},
    {116, "Reset DCU activado", Kept},
    {117, "Estado de la DCU : Run-Test/Idle", Kept},
    {118, "Recibiendo datos...", Kept},
    {119, "Se ha producido un error en la dirección : ", Kept},
    {120, "¡ Firmware leído con éxito !", Kept},
    {121, "Reset DCU desactivado", Kept},
    {122, "Tipo de CPU : ", Kept},
    {123, "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag esté bien construido.", Kept},
    {124, "¡Código de CPU desconocido!  Comprueba que el decodificador esté encendido y que el jtag esté bien construido.", Kept},
    {125, "Tabla canales FLASH", Applied},
    {126, "Archivo", Applied},
    {127, "Tabla canales RAM", Applied},
    {128, "Sintonización", Applied},
    {129, "Mover a", Applied},
    {130, "Editar", Applied},
    {131, " Secciones Activas ", Applied},
    {132, " Usar ", Applied},
    {133, "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Archivo RAM (BIN)|*.bin", Kept},
    {134, "Canales (TCS) :", Applied},
    {135, "Transp. (TPT) :", Applied},
    {136, "Posición TCS :", Applied},
    {137, "Posición TPT :", Applied},
    {138, "Frec. LNB Bajo :", Applied},
    {139, "Frec. LNB Alto :", Applied},
    {140, "Symbol Rate :", Applied},
    {141, "Nombre : ", Kept},
    {142, "Transpondedor : ", Kept},
    {143, "Video PID : ", Kept},
    {144, "Service ID : ", Kept},
    {145, "Video ECM : ", Kept},
    {146, "Audio PID : ", Kept},
    {147, "PCR PID : ", Kept},
    {148, "Audio ECM : ", Kept},
    {149, " Status : ", Both},
    {150, "Activo", Both},
    {151, "Bloqueo Parental", Both},
    {152, "Favorito", Both},
    {153, "Canales en ese transpondedor : ", Kept},
    {154, "Frecuencia : ", Kept},
    {155, "Polarización : ", Kept},
    {156, " Información del transpondedor : ", Kept},
    {157, "Ok", Kept},
    {158, "Cancelar", Kept},
    {159, "Información del canal", Kept},
    {160, "Información de los Transpondedores", Kept},
    {161, "Frecuencia del Transpondedor : ", Kept},
    {162, "Frecuencia del Sintonizador : ", Kept},
    {163, "Network ID : ", Kept},
    {164, "Transponder ID : ", Kept},
    {165, "FEC : ", Both},
    {166, "Polaridad : ", Kept},
    {167, "22KHz : ", Kept},
    {168, "Symbol Rate : ", Both},
    {169, "Canales : ", Kept},
    {170, "Canales en ese transpondedor : ", Kept},
    {171, "Secciones activas", Kept},
    {172, "Elige una de las siguientes secciones : ", Kept},
    {173, "NOMBRE", Both},
    {174, "TRSP", Both},
    {175, "SID", Both},
    {176, "VPID", Both},
    {177, "APID", Both},
    {178, "VECM", Both},
    {179, "AECM", Both},
    {180, "PCR", Both},
    {181, "STA", Both},
    {182, "Sección", Kept},
    {183, "Contenido", Kept},
    {184, "FREC", Both},
    {185, "TRSP", Both},
    {186, "NET", Both},
    {187, "FEC", Both},
    {188, "POL", Both},
    {189, "SR", Both},
    {190, "22KHz", Both},
    {191, "CAN", Both},
    {192, "¡ La dirección ", Kept},
    {193, " contiene un dato erroneo !", Kept},
    {194, "¡ La lista de canales en memoria no tiene transpondedores !", Kept},
    {195, "¡ No hay ninguna lista de canales cargada !", Kept},
    {196, "¡ No se ha encontrado ninguna tabla de transpondedores !", Kept},
    {197, "¡ No se ha encontrado ninguna tabla de canales !", Kept},
    {198, "La función de escritura en Flash a través del JTag todavía no está implementada.", Kept},
    {199, "¡ Datos enviados con éxito !", Kept},
    {200, "No se puede abrir el archivo porque otra aplicación lo está usando.", Kept},
    {201, "Encontrar...", Applied},
    {202, "¡ No hay ningún canal con ese nombre !", Kept},
    {203, "Buscar canal", Kept},
    {204, "Nombre del canal : ", Kept},
    {205, "Buscar", Kept},
    {206, "Tabla de Canales", Applied},
    {207, "Tabla de Transpondedores", Applied},
    {208, "Archivo Binario (BIN)|*.bin|Archivo RCU (RCU)|*.rcu|Archivo RCS (RCS)|*.rcs|Todos los archivos (*.*)|*.*", Kept},
    {209, "SAT", Both},
    {210, "BANDA", Both},
    {211, "Satélite :", Both},
    {212, "Frecuencia :", Applied},
    {213, "Polaridad :", Applied},
    {214, "FEC :", Applied},
    {215, "Symbol Rate :", Applied},
    {216, "Canales :", Applied},
    {217, "Banda :", Both},
    {218, "Núm. Transp.:", Applied},
    {219, " Transpondedor ", Applied},
    {220, "Nombre Satélite A :", Applied},
    {221, "Nombre Satélite B :", Applied},
    {222, " JTag ", Applied},
    {223, "Duración TCK :", Applied},
    {224, "ciclos", Applied},
    {225, "ms", Applied},
    {226, "Archivo RAM (BIN)|*.bin|Todos los archivos (*.*)|*.*", Kept},
    {227, "Archivo Binario (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Todos los archivos (*.*)|*.*", Kept},
    {228, "Imagen", Both},
    {229, "Imagen capturada", Applied},
    {230, "Velocidad :", Both},
    {231, "Tiempo rest.:", Both},
    {232, "Calidad de la imagen JPEG :", Both},
    {233, "Tamaño de la imagen capturada :", Both},
    {234, "Formato de la imagen :", Both},
    {235, "No cambiar el formato", Both},
    {236, "b/s", Kept},
    {237, "seg", Kept},
    {238, "Kb/seg", Kept},
    {239, "Copiar", Applied},
    {240, "Pegar", Applied},
    {241, "Número de canales :", Applied},
    {242, "Número de transp. :", Applied},
    // Table images end in .rcs (as in traduc133 and traduc227); "*.rsc" would hide them.
    {243, "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs", Kept},
    {244, "Añadir archivo...", Applied},
    {245, " Longitud ", Applied},
    {246, "Toda la Eeprom", Applied},
    {247, "0x000 -> 0x0AF", Applied},
    {248, "Fila Seleccionada", Applied},
    {249, "Dirección Trap :", Applied},
    {250, "Dirección Inicial de la Flash :", Applied},
    {251, "Tipo de Flash :", Applied},
    {252, "Verificar escritura en Flash", Applied},
    {253, "Forzar escritura en todos los bloques", Applied},
    {254, "Comprobar LPT", Applied},
    {255, "Comprobando la dirección : ", Kept},
    {256, "Los datos en la flash son identicos. Saltamos al siguiente bloque...", Kept},
    {257, "Verificando la dirección : ", Kept},
    {258, "Error en la verificación.", Kept},
    {259, "Error en el envio por Jtag.", Kept},
    {260, "Comprueba que el Interfaz Jtag esté bien construido", Kept},
    {261, "y que las direcciones Trap y destino son las correctas.", Kept},
    {262, "La direccion especificada no está dentro del integrado de Flash.", Kept},
    {263, "Se produjo un error en el inicio de la rutina Trap. Comprueba que :", Kept},
    {264, "1.- La dirección Trap y destino son las correctas.", Kept},
    {265, "2.- El archivo trap.bin está en el directorio de Tevarro.", Kept},
    {266, "3.- El interfaz Jtag está bien construido.", Kept},
    {267, "Borrando bloque : ", Kept},
    {268, "Enviando datos a la dirección : ", Kept},
    {269, "Personalizado", Both},
    {270, "Cortar", Applied},
    {271, "Modelo y placa de decodificador :", Applied},
    {272, " Integrado con Sofware Interactivo ", Applied},
    {273, " Integrado con Lista de Canales ", Applied},
    {274, "Añadir checksum al firmware", Applied},
    {275, "No se ha encontrado el fichero trap.bin", Kept},
    {276, "Fallo en la inicialización de la rutina Trap", Kept},
    {277, "Bits WaitStart :", Applied},
    {278, "Desconocido", Both},
    {279, "Encriptación :", Both},
    {280, "No cambiar", Both},
    {281, "Editor Hexadecimal", Applied},
    {282, "Datos Interpretados", Applied},
    {283, "Satélite 1", Applied},
    {284, "Satélite 2", Applied},
    {285, "Nombre del satélite :", Applied},
    {286, "Número de antena :", Applied},
    {287, "Frec. LNB :", Applied},
    {288, "Pais :", Applied},
    {289, "Provider ID :", Applied},
    {290, "Versión del Software :", Applied},
    {291, "Provider ID para ordenar canales :", Applied},
    {292, "Idioma del audio primario :", Applied},
    {293, "Idioma del audio secundario :", Applied},
    {294, "Idioma de subtítulos :", Applied},
    {295, "Último canal visto :", Applied},
    {296, "Secciones activas :", Applied},
    {297, "Luminosidad :", Applied},
    {298, "Sistema de color :", Applied},
    {299, "Modo de arranque del decodificador :", Applied},
    {300, "Diseqc :", Applied},
    {301, "Código del pais :", Applied},
    {302, "Número de serie del decodificador :", Applied},
    {303, "EPG :", Applied},
    {304, "otro", Both},
    {305, "0 y 1 (BCT14xx)", Applied},
    {306, "0 y 2 (BCT14xx)", Applied},
    {307, "1 y 2 (BCT14xx)", Applied},
    {308, "Baja", Applied},
    {309, "Media Baja", Applied},
    {310, "Media Alta", Applied},
    {311, "Alta", Applied},
    {312, "Stand-By", Applied},
    {313, "Encendido", Applied},
    {314, "Español", Applied},
    {315, "Francés", Applied},
    {316, "Holandés", Applied},
    {317, "Italiano", Applied},
    {318, "Polaco", Applied},
    {319, "Todos", Applied},
    {320, "Mínimo", Applied},
    {321, "Ninguno", Applied},
    {322, "Borrar Chip", Applied},
    {323, " Método de borrado ", Applied},
    {324, "Por bloques", Applied},
    {325, "Con un solo comando", Applied},
    {328, "Borrando chip : ", Kept},
    {329, "Leyendo la eeprom...", Kept},
    {330, "Escribiendo en la eeprom...", Kept},
    {331, "¡ A T E N C I Ó N !", Kept},
    {332, "¡ Borrar todo un integrado puede destruir el decodificador !", Kept},
    {333, "Tevarro NO NECESITA BORRAR TODO EL INTEGRADO antes de enviar el firmware", Kept},
    {334, "Si no estás absolutamente seguro de lo que haces, pulsa CANCEL.", Kept},
    {335, "Se produjo un error borrando el bloque :", Kept},
    {336, "Se produjo un error borrando el chip.", Kept},
    {337, "¡ La dirección inicial es erronea !", Kept},
    {338, "¡ Se produjo un error escribiendo en la eeprom !", Kept},
    {339, "Archivo Eeprom (BIN)|*.bin|Todos los archivos (*.*)|*.*", Kept},
    {340, "¡ Se produjo un error leyendo la eeprom !", Kept},
    {341, "¡ Dirección o longitud incorrecta !", Kept},
    {342, "¡ Dirección incorrecta !", Kept},
    {343, "Esperando la conclusión de la escritura...", Kept},
    {344, "No se pudo enviar la rutina trap porque la dirección trap está siendo utilizada.", Kept},
    {345, "Se produjo un error leyendo el registro de estado de la DCU. Verifica que el Jtag está bien construido.", Kept},
    {346, "¡ Verificación correcta !", Kept},
    {347, "1 y 2 (BCT15xx)", Applied},
    {348, "1 y 3 (BCT15xx)", Applied},
    {349, "2 y 3 (BCT15xx)", Applied},
};

static_assert(std::size(kDefaults) == MessageCatalogue::kUsedKeyCount);

constexpr bool AscendingAndInRange() {
  int previous = -1;
  for (const MessageDefault& row : kDefaults) {
    if (row.number <= previous || row.number >= MessageCatalogue::kKeyCount) return false;
    if (row.number == 57 || row.number == 326 || row.number == 327) return false;
    previous = row.number;
  }
  return true;
}
static_assert(AscendingAndInRange(), "one row per key in use, in ascending order");

// Row of each number in kDefaults, -1 for numbers not in use.
constexpr std::array<std::int16_t, MessageCatalogue::kKeyCount> kRowOf = [] {
  std::array<std::int16_t, MessageCatalogue::kKeyCount> rows{};
  rows.fill(-1);
  for (std::size_t i = 0; i < std::size(kDefaults); ++i)
    rows[static_cast<std::size_t>(kDefaults[i].number)] = static_cast<std::int16_t>(i);
  return rows;
}();

const MessageDefault* Row(int number) {
  if (number < 0 || number >= MessageCatalogue::kKeyCount) return nullptr;
  const std::int16_t row = kRowOf[static_cast<std::size_t>(number)];
  return row < 0 ? nullptr : &kDefaults[row];
}

}  // namespace

std::span<const MessageDefault> MessageCatalogue::Defaults() { return kDefaults; }

std::string_view MessageCatalogue::DefaultText(int number) {
  const MessageDefault* row = Row(number);
  return row ? row->text : std::string_view();
}

bool MessageCatalogue::IsUsed(int number) { return Row(number) != nullptr; }

bool MessageCatalogue::IsKept(int number) {
  const MessageDefault* row = Row(number);
  return row && row->use != Applied;
}

bool MessageCatalogue::IsApplied(int number) {
  const MessageDefault* row = Row(number);
  return row && row->use != Kept;
}

std::string MessageCatalogue::KeyName(int number) { return "traduc" + std::to_string(number); }

MessageCatalogue::MessageCatalogue() { ResetToDefaults(); }

const std::string& MessageCatalogue::Text(int number) const {
  static const std::string kEmpty;
  if (number < 0 || number >= kKeyCount) return kEmpty;
  return texts_[static_cast<std::size_t>(number)];
}

void MessageCatalogue::SetText(int number, std::string text) {
  if (!IsUsed(number)) return;
  texts_[static_cast<std::size_t>(number)] = std::move(text);
}

void MessageCatalogue::ResetToDefaults() {
  for (int i = 0; i < kKeyCount; ++i) texts_[static_cast<std::size_t>(i)] = std::string(DefaultText(i));
  SetLocale(std::string());
}

namespace {

// The literal pieces of a text with placeholders, and the placeholder after each piece but the
// last ("{1}" is 0; -1 where the text ends).
struct Template {
  std::vector<std::string_view> pieces;
  std::vector<int> holes;
  std::size_t literal_size = 0;
};

Template SplitTemplate(std::string_view text) {
  Template t;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      t.pieces.push_back(text.substr(start, i - start));
      t.holes.push_back(text[i + 1] - '1');
      start = i + 3;
      i += 2;
    }
  }
  t.pieces.push_back(text.substr(start));
  t.holes.push_back(-1);
  for (auto piece : t.pieces) t.literal_size += piece.size();
  return t;
}

// Where the template's text begins and ends in message and the values of its placeholders, if it
// is there with every literal piece in order. A value runs to the next piece; one that ends the
// template runs to the end of the message, one that starts it from the start.
std::optional<std::pair<std::size_t, std::size_t>> FindTemplate(std::string_view message, const Template& t,
                                                               std::vector<std::string_view>& values) {
  const bool anchored = !t.pieces.front().empty();
  if (!anchored && (t.pieces.size() < 2 || t.pieces[1].empty())) return std::nullopt;  // too loose to tell
  std::size_t from = 0;
  while (true) {
    const std::size_t begin = anchored ? message.find(t.pieces.front(), from) : from;
    if (begin == std::string_view::npos || (!anchored && from > 0)) return std::nullopt;
    values.assign(9, {});
    std::size_t at = begin + t.pieces.front().size();
    bool whole = true;
    for (std::size_t k = 0; k + 1 < t.pieces.size(); ++k) {
      const std::string_view next = t.pieces[k + 1];
      std::size_t end = next.empty() ? message.size() : message.find(next, at);
      if (end == std::string_view::npos) {
        whole = false;
        break;
      }
      values[static_cast<std::size_t>(t.holes[k])] = message.substr(at, end - at);
      at = end + next.size();
    }
    if (whole) return std::pair{begin, at};
    from = begin + 1;
  }
}

}  // namespace

std::string MessageCatalogue::Reworded(std::string_view message) const {
  // The most literal text first: "Cannot write "{1}": it is a folder..." before "Cannot write
  // "{1}": {2}".
  std::vector<std::pair<Template, OwnText>> templates;
  for (const OwnTextRow& row : kOwnTexts) templates.emplace_back(SplitTemplate(row.english), row.id);
  std::stable_sort(templates.begin(), templates.end(),
                   [](const auto& a, const auto& b) { return a.first.literal_size > b.first.literal_size; });
  std::vector<std::string_view> values;
  for (const auto& [t, id] : templates) {
    const auto found = FindTemplate(message, t, values);
    if (!found) continue;
    const std::string& wording = Own(id);
    if (wording == kOwnTexts[static_cast<std::size_t>(id)].english) return std::string(message);
    std::string out(message.substr(0, found->first));
    out += FillPlaceholders(wording, {values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                      values[7], values[8]});
    out += message.substr(found->second);
    return out;
  }
  return std::string(message);
}

void MessageCatalogue::SetLocale(std::string locale) {
  locale_ = std::move(locale);
  for (const OwnTextRow& row : kOwnTexts) own_[static_cast<std::size_t>(row.id)] = std::string(OwnTextFor(row.id, locale_));
}

}  // namespace tevarro

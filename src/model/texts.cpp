#include "model/texts.h"

#include <array>
#include <cstddef>

namespace quorvane {
namespace {

struct TextPair {
  TextId id;
  std::string_view english;
  std::string_view chinese;
};

constexpr std::string_view kUsage =
    "usage: quorvane-cli --version | --help\n"
    "       quorvane-cli [--lang en|zh] info FILE\n"
    "       quorvane-cli [--lang en|zh] convert [--from measure|coordinate|code]\n"
    "                    [--in-layout N] [--in-sep comma|space|tab]\n"
    "                    [--to measure|gts7|coordinate|dxf|code] [--layout N]\n"
    "                    [--sep comma|space|tab] [--keep angle,distance,coordinate]\n"
    "                    [--code-page NAME] [--force] INPUT OUTPUT\n"
    "       quorvane-cli [--lang en|zh] receive --port DEV [--baud RATE] [--code-page NAME]\n"
    "                    [--keep angle,distance,coordinate] [--force] OUTPUT\n"
    "       quorvane-cli [--lang en|zh] send --port DEV [--baud RATE] [--from coordinate|code]\n"
    "                    [--in-layout N] [--in-sep comma|space|tab] INPUT\n"
    "       quorvane-cli [--lang en|zh] simulate [--baud RATE] [--delay SECONDS] [--force]\n"
    "                    (--export FILE | --import OUTPUT)\n"
    "\n"
    "info     tells whether FILE opens as a text or a binary measurement file\n"
    "         and what it holds.\n"
    "convert  reads INPUT as Open or Input does and writes OUTPUT as Save,\n"
    "         Export or Output does.\n"
    "         --from measure (the default): a binary record file or measurement\n"
    "         text. --from coordinate: a binary record file, or text in layout\n"
    "         --in-layout (1 to 6, default 1) with the separator --in-sep\n"
    "         (default comma). --from code: a code list.\n"
    "         --to defaults from OUTPUT's name: \".gt7\" gts7, \".dxf\" dxf,\n"
    "         \".cod\" code, \".ncn\" coordinate layout 6, \".dat\" coordinate\n"
    "         layout 4; any other name gets measurement text from measurement\n"
    "         input, coordinate text from coordinate input and a code list from\n"
    "         code input. Coordinate text is written in layout --layout (1 to 6,\n"
    "         default 1) with the separator --sep (default comma); measurement\n"
    "         input gives the points of its station, backsight and coordinate\n"
    "         records. --in-layout or --in-sep alone means --from coordinate,\n"
    "         --layout or --sep alone coordinate output.\n"
    "         --keep chooses the observation groups of a GTS-7 file (default: all\n"
    "         three). An existing OUTPUT is replaced only with --force.\n"
    "receive  receives measurement data from the instrument on DEV (a port name\n"
    "         such as ttyUSB0, or a device path): start the export on the\n"
    "         instrument within 20 s; the transfer ends 2 s after the last line.\n"
    "         OUTPUT is written as convert writes it.\n"
    "send     uploads coordinates (INPUT in layout --in-layout, default 1, split\n"
    "         at --in-sep, default comma) or a code list (--from code, or an INPUT\n"
    "         ending in \".cod\"; one code a line): one record per request of the\n"
    "         instrument; start the import on the instrument within 20 s.\n"
    "simulate plays the instrument on a pseudo-terminal and prints its device\n"
    "         path: --export sends FILE's records as the instrument's lines after\n"
    "         Enter (or --delay seconds); --import asks for records until the\n"
    "         program goes silent and writes them to OUTPUT.\n"
    "--baud   one of the rates of the window's list (default 115200).\n"
    "--code-page  the code page of the names in the data (default GBK), as the\n"
    "         window's CodePage setting.\n"
    "--lang   the language of the messages (default en).\n";

// Texts the instrument's users know character for character; keep them as
// they are, punctuation included.
constexpr std::array kTexts{
    TextPair{TextId::TitleFormat, "Quorvane  %s (build %s)", "Quorvane  %s (build %s)"},

    TextPair{TextId::KindMeasure, "Measure File", "测量文件"},
    TextPair{TextId::KindCoordinate, "Coordinate File", "坐标文件"},
    TextPair{TextId::KindCode, "Code File", "代码文件"},

    TextPair{TextId::HeadNum, "NUM", "序号"},
    TextPair{TextId::HeadLogo, "Logo", "标识"},
    TextPair{TextId::HeadPtNHa, "Pt/N/HA", "点号/N/水平角"},
    TextPair{TextId::HeadPhEHdVa, "Ph/E/HD/VA", "镜高/E/平距/竖角"},
    TextPair{TextId::HeadAttrZElevSd, "Atrr/Z/Elev/SD", "属性/Z/高差/斜距"},
    TextPair{TextId::HeadOther, "Other", "其它"},

    TextPair{TextId::FilterMeasure,
             "Measure File(*.mea)|*.mea|Csv File(*.csv)|*.csv|Text File(*.txt)|*.txt|Any File(*.*)|*.*",
             "测量文件(*.mea)|*.mea|Csv File(*.csv)|*.csv|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterCoordinate, "Coordinate file(*.coo)|*.coo|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "坐标文件(*.coo)|*.coo|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterCode, "Code file(*.cod)|*.cod|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "代码文件(*.cod)|*.cod|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{
        TextId::FilterMeasureSave,
        "Measure File(*.mea)|*.mea|GTS-7 File(*.gt7)|*.gt7|Csv File(*.csv)|*.csv|Text File(*.txt)|*.txt|Any "
        "File(*.*)|*.*",
        "测量文件(*.mea)|*.mea|GTS-7 文件(*.gt7)|*.gt7|Csv File(*.csv)|*.csv|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},

    TextPair{TextId::StatusWelcome, "欢迎使用", "欢迎使用"},
    TextPair{TextId::StatusStartTotal, "总计: 0", "总计: 0"},
    TextPair{TextId::TotalPrefix, "Total: ", "总数: "},
    TextPair{TextId::ZeroTotalCleared, "Total: 0", "总数: 0"},
    TextPair{TextId::ZeroTotalLoaded, "Total: 0", "总计: 0"},

    TextPair{TextId::GroupPortSetup, "ComPort Setup", "串口设置"},
    TextPair{TextId::LabelComPort, "ComPort", "串口号"},
    TextPair{TextId::LabelBaudRate, "BaudRate", "波特率"},
    TextPair{TextId::GroupFileTransfer, "File Transfer", "文件传输"},
    TextPair{TextId::BtnInput, "Input", "导入"},
    TextPair{TextId::BtnOutput, "Output", "导出"},
    TextPair{TextId::BtnNew, "New", "新建"},
    TextPair{TextId::GroupDataTransmission, "Data Transmission", "数据传输"},
    TextPair{TextId::BtnReceive, "Receive", "接收"},
    TextPair{TextId::BtnSend, "Send", "发送"},
    TextPair{TextId::BtnStop, "Stop", "停止"},
    TextPair{TextId::GroupDiskFile, "Disk File", "磁盘文件"},
    TextPair{TextId::BtnOpen, "Open", "打开"},
    TextPair{TextId::BtnSave, "Save", "保存"},
    TextPair{TextId::BtnClear, "Clear", "清除"},
    TextPair{TextId::BtnCopy, "Copy data", "复制数据"},
    TextPair{TextId::BtnPaste, "Paste data", "粘贴数据"},
    TextPair{TextId::BtnExit, "Exit", "退出"},
    TextPair{TextId::BtnAppend, "Append", "添加"},
    TextPair{TextId::BtnInsert, "Insert", "插入"},
    TextPair{TextId::BtnDelete, "Delete", "删除"},
    TextPair{TextId::BtnSearch, "Search", "查找"},
    TextPair{TextId::BtnReturn, "Return", "返回"},
    TextPair{TextId::GroupCoordFormat, "Coordinate format selection", "坐标格式选择"},
    TextPair{TextId::GroupSeparator, "Separator options", "分隔符选择"},
    TextPair{TextId::RadioComma, "Comma", "逗号"},
    TextPair{TextId::RadioSpace, "Space", "空格"},
    TextPair{TextId::RadioTabs, "Tabs", "制表符"},
    TextPair{TextId::BtnImport, "Import", "导入"},
    TextPair{TextId::BtnExport, "Export", "导出"},
    TextPair{TextId::CheckPreview, "Preview the data", "导出后预览"},
    TextPair{TextId::CheckEnglish, "English", "English"},

    TextPair{TextId::HintPort, "选择连接到仪器的串行端口", "选择连接到仪器的串行端口"},
    TextPair{TextId::HintBaud, "通信波特率选择", "通信波特率选择"},
    TextPair{TextId::HintInput, "导入数据", "导入数据"},
    TextPair{TextId::HintOutput, "导出数据", "导出数据"},
    TextPair{TextId::HintNew, "新建数据文件", "新建数据文件"},
    TextPair{TextId::HintReceive, "仪器数据接收", "仪器数据接收"},
    TextPair{TextId::HintSend, "发送坐标数据到仪器", "发送坐标数据到仪器"},
    TextPair{TextId::HintStop, "停止操作", "停止操作"},
    TextPair{TextId::HintOpen, "打开文件", "打开文件"},
    TextPair{TextId::HintSave, "保存文件", "保存文件"},
    TextPair{TextId::HintClear, "清除当前显示数据", "清除当前显示数据"},
    TextPair{TextId::HintExit, "退出程序", "退出程序"},
    TextPair{TextId::HintAppend, "添加一条记录", "添加一条记录"},
    TextPair{TextId::HintInsert, "插入一条记录", "插入一条记录"},
    TextPair{TextId::HintDelete, "删除当前行数据", "删除当前行数据"},
    TextPair{TextId::HintSearchText, "输入名称进行查找", "输入名称进行查找"},
    TextPair{TextId::HintSearch, "依据名称查找数据", "依据名称查找数据"},
    TextPair{TextId::HintEditReturn, "返回到主界面", "返回到主界面"},
    TextPair{TextId::HintLayout, "选择坐标格式", "选择坐标格式"},
    TextPair{TextId::HintSeparator, "选择分隔符样式", "选择分隔符样式"},
    TextPair{TextId::HintImport, "导入数据文件", "导入数据文件"},
    TextPair{TextId::HintExport, "导出当前数据", "导出当前数据"},
    TextPair{TextId::HintPreview, "导出数据文件后预览", "导出数据文件后预览"},
    TextPair{TextId::HintExchangeReturn, "返回主界面", "返回主界面"},
    TextPair{TextId::HintGrid, "数据显示区域", "数据显示区域"},

    TextPair{TextId::NoComport, "No any Comport found!", "无任何可用串口!"},

    TextPair{TextId::LoadOk, "load successfully", "加载成功"},
    TextPair{TextId::LoadCannotOpen, "file not exists or permission denny", "文件不存在或权限不足"},
    TextPair{TextId::LoadEmpty, "file is empty", "文件为空"},
    TextPair{TextId::LoadReadError, "error occured while reading", "文件内容读取错误"},
    TextPair{TextId::LoadBadType, "undefined data type in file", "文件存在未定义的数据类型"},
    TextPair{TextId::LoadBadData, "bad data in file", "文件数据损坏"},
    TextPair{TextId::LoadBadFormat, "incorrect file format", "文件格式错误"},
    TextPair{TextId::LoadTooLarge, "file is larger than 2 GB", "文件大于 2 GB"},
    TextPair{TextId::LoadUnknown, "undefined error code", "未定义的错误代码"},

    TextPair{TextId::ProbeText, "NO ERROR(Text File)", "NO ERROR(Text File)"},
    TextPair{TextId::ProbeBinary, "NO ERROR(Binary File)", "NO ERROR(Binary File)"},
    TextPair{TextId::ProbeCannotOpen, "unable to open file", "无法打开文件"},
    TextPair{TextId::ProbeEmpty, "file is empty", "文件为空"},
    TextPair{TextId::ProbeReadError, "error occured while reading file", "读取文件发生错误"},
    TextPair{TextId::ProbeTooLarge, "file is larger than 2 GB", "文件大于 2 GB"},
    TextPair{TextId::ProbeUnknown, "undefined error code", "未定义的错误代码"},

    TextPair{TextId::ReplaceCaption, "File replace", "File replace"},
    TextPair{TextId::ReplaceQuestion, "Do you really want to replace the current file?",
             "Do you really want to replace the current file?"},

    TextPair{TextId::ChangeKindCaption, "Change data type", "变更操作数据"},
    TextPair{TextId::ChangeKindQuestion, "Would you want to clear all data?", "变更操作数据类型将清空当前数据，确认要变更吗？"},
    TextPair{TextId::DeleteCaption, "Delete", "删除"},
    TextPair{TextId::DeleteQuestion, "Are you sure you want to delete files?", "你确定要删除文件？"},
    TextPair{TextId::ClearCaption, "Clear", "清除"},
    TextPair{TextId::ClearQuestion, "Are you sure you want to clear all data?", "你确定要清除所有数据？"},
    TextPair{TextId::SearchNotFound, "You want to search the data does not exist!", "搜索的数据不存在！"},
    TextPair{TextId::TooManyChar, "Too many char!", "名字过长！"},
    TextPair{TextId::OversizeOrUndersize, "Oversize or Undersize!", "数据过大或过小！"},
    TextPair{TextId::TooManyData, "Too many data!", "数据字段过长！"},
    TextPair{TextId::IllegalDataType, "Illegal data type!", "不是合法的数字类型！"},
    TextPair{TextId::PasteCaption, "Paste new data", "粘贴数据"},
    TextPair{TextId::PasteQuestion, "Would you want to clear all data?", "粘贴新数据将清空当前数据，确认要变更吗？"},
    TextPair{TextId::PasteMeasureRefused, "Unable to paste measure file!", "无法直接粘贴测量文件！"},
    TextPair{TextId::PasteNoData, "No any data!", "无数据可导入！"},
    TextPair{TextId::PasteInputError, "Input error data!", "数据格式错误，终止输入！"},
    TextPair{TextId::PasteDone, "Paste successfully!", "数据粘贴成功!"},

    TextPair{TextId::Gts7Title, "Save as GTS-7 file", "保存为 GTS-7 文件"},
    TextPair{TextId::Gts7Prompt, "Please select data you want to save", "请选择需要保存的数据类型"},
    TextPair{TextId::Gts7Angle, "Angle", "角度"},
    TextPair{TextId::Gts7Distance, "Distance", "距离"},
    TextPair{TextId::Gts7Coordinate, "Coordinate", "坐标"},
    TextPair{TextId::Gts7Save, "Save", "保存"},
    TextPair{TextId::Gts7Cancel, "Cancel", "取消"},

    TextPair{TextId::ExchangeInputHint, "Choose to import data format and click \"Import\" button to import",
             "选择导入数据格式并且单击 \"导入\" 按钮进行导入"},
    TextPair{TextId::ImportOk, "Entered successfully!", "导入成功!"},
    TextPair{TextId::ExportOk, "Successfully exported!", "导出成功！"},
    TextPair{TextId::EmptyFileOpen, "Unable to open an empty file!", "无法打开空文件！"},
    TextPair{TextId::EmptyFileExport, "Unable to export an empty file!", "无法导出空文件！"},
    TextPair{TextId::ExportReplaceCaption, "File replace", "文件替换"},
    TextPair{TextId::ExportReplaceQuestion, "Are you sure you want to replace the current file?", "你确定要替换当前文件？"},
    // The code list's question differs from the export's in one Chinese character; both are kept.
    TextPair{TextId::CodeListReplaceQuestion, "Are you sure you want to replace the current file?",
             "你确认要替换当前文件？"},
    TextPair{TextId::FilterImportCoordinate,
             "Coordinate file(*.coo)|*.coo|CSV file(*.csv)|*.csv|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "坐标文件(*.coo)|*.coo|CSV文件(*.csv)|*.csv|文件文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterImportNcn, "NCN file(*.ncn)|*.ncn|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "NCN文件(*.ncn)|*.ncn|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterExportCoordinate,
             "Coordinate file(*.coo)|*.coo|CASS file(*.dat)|*.dat|CSV file(*.csv)|*.csv|Text file(*.txt)|*.txt|Any "
             "file(*.*)|*.*",
             "坐标文件(*.coo)|*.coo|CASS文件(*.dat)|*.dat|CSV文件(*.csv)|*.csv|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterExportCass,
             "CASS file(*.dat)|*.dat|Coordinate file(*.coo)|*.coo|CSV file(*.csv)|*.csv|Text file(*.txt)|*.txt|Any "
             "file(*.*)|*.*",
             "CASS文件(*.dat)|*.dat|坐标文件(*.coo)|*.coo|CSV文件(*.csv)|*.csv|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterExportNcn, "NCN file(*.ncn)|*.ncn|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "NCN文件(*.ncn)|*.ncn|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    TextPair{TextId::FilterExportDxf, "DXF file(*.dxf)|*.dxf|Text file(*.txt)|*.txt|Any file(*.*)|*.*",
             "DXF文件(*.dxf)|*.dxf|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},
    // The Chinese list offers no CSV type.
    TextPair{TextId::FilterOutputMeasure,
             "Coordinate file(*.coo)|*.coo|CASS file(*.dat)|*.dat|CSV file(*.csv)|*.csv|Text file(*.txt)|*.txt|Any "
             "file(*.*)|*.*",
             "坐标文件(*.coo)|*.coo|CASS文件(*.dat)|*.dat|文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"},

    TextPair{TextId::NotValidInteger, "'%s' is not a valid integer value", "'%s' is not a valid integer value"},
    TextPair{TextId::NotValidFloat, "'%s' is not a valid floating point value",
             "'%s' is not a valid floating point value"},
    TextPair{TextId::CannotCreateFile, "Cannot create file %s", "Cannot create file %s"},
    TextPair{TextId::StreamWriteError, "Stream write error", "Stream write error"},
    TextPair{TextId::CannotOpenFile, "Cannot open file %s", "Cannot open file %s"},
    TextPair{TextId::CannotEncode, "The text cannot be written in the code page %s", "该文本无法用代码页 %s 保存"},
    TextPair{TextId::FileTooLarge, "File %s is larger than 2 GB", "文件 %s 大于 2 GB"},

    TextPair{TextId::CliUsage, kUsage, kUsage},
    TextPair{TextId::CliUnknownCommand, "unknown command '%s' (see --help)", "未知命令 '%s'（参见 --help）"},
    TextPair{TextId::CliUnknownOption, "unknown option '%s' (see --help)", "未知选项 '%s'（参见 --help）"},
    TextPair{TextId::CliMissingValue, "option %s needs a value", "选项 %s 需要一个值"},
    TextPair{TextId::CliInvalidValue, "%s: invalid value '%s'", "%s: 无效的值 '%s'"},
    TextPair{TextId::CliNotSupported, "%s is not supported yet", "尚不支持 %s"},
    TextPair{TextId::CliExpectedOperands, "%s: expected %s", "%s: 需要 %s"},
    TextPair{TextId::CliOutputExists, "%s exists; use --force to replace it", "%s 已存在；使用 --force 替换它"},
    TextPair{TextId::CliCannotWrite, "%s data cannot be written as %s", "%s 数据无法写成 %s"},
    TextPair{TextId::CliSameFile, "%s is the input itself; choose another output", "%s 就是输入文件；请另选输出文件"},
    TextPair{TextId::CliInfoFile, "file: %s", "文件: %s"},
    TextPair{TextId::CliInfoKind, "kind: %s", "格式: %s"},
    TextPair{TextId::CliInfoText, "text", "文本"},
    TextPair{TextId::CliInfoBinary, "binary", "二进制"},
    TextPair{TextId::CliInfoRecords, "records: %s", "记录: %s"},
    TextPair{TextId::CliInfoRecordType, "  type %s %s: %s", "  类型 %s %s: %s"},
    TextPair{TextId::CliInfoLines, "lines: %s", "行数: %s"},

    TextPair{TextId::LinkReceivePortError, "Serial port setting error!", "串口设置错误!"},
    TextPair{TextId::LinkReceiving, "Sending，If you want to stop, press the stop button",
             "发送中，如果你想停止, 请按停止按钮!"},
    TextPair{TextId::LinkRxCount, "Rx: %s", "接收: %s"},
    TextPair{TextId::LinkEmptyUpload, "Can not upload an empty file to the instrument!", "不能上传空文件到仪器！"},
    TextPair{TextId::LinkUploadKinds, "Only the coordinate file and code files can be uploaded to the instrument!",
             "只有坐标文件和代码文件能被上传到仪器！"},
    TextPair{TextId::LinkSendPortError, "Serial port settings error!", "串口设置错误！"},
    TextPair{TextId::LinkSendStarted, "Start transferring files!", "开始传输文件！"},
    TextPair{TextId::LinkTxStart, "Tx: 0", "Tx: 0"},
    TextPair{TextId::LinkTxCount, "Tx: %s", "接收: %s"},
    TextPair{TextId::LinkSentOk, "Sent successfully!", "发送成功！"},
    TextPair{TextId::LinkStopped, "Stop the operation!", "停止操作！"},
    TextPair{TextId::LinkComplete, "Operation is complete!", "操作完成！"},
    TextPair{TextId::LinkHintReceive,
             "Receive data:Click \"Receive\" button within 20 seconds after the instrument click the \"Export\" button",
             "接收数据: 单击界面中的 \"接收\" 按钮后,20秒内按下仪器上的 \"导出\" 按钮"},
    TextPair{TextId::LinkHintSend,
             "Send data:Click \"Send\" button within 20 seconds after the instrument click the \"Import\" button",
             "发送数据: 单击界面中的 \"发送\" 按钮后,20秒内按下仪器上的 \"导入\" 按钮"},
    TextPair{TextId::LinkDeviceLost, "The serial port is gone; transfer stopped!", "串口已断开，传输停止！"},
    TextPair{TextId::LinkWriteFailed, "Writing to the serial port failed; transfer stopped!", "串口写入失败，传输停止！"},
    TextPair{TextId::LinkLineDropped, "A received line longer than %s bytes was dropped!", "接收的一行超过 %s 字节，已丢弃！"},
    TextPair{TextId::PortNotFound, "%s: no such serial port", "%s: 串口不存在"},
    TextPair{TextId::PortInUse, "%s: the serial port is in use", "%s: 串口已被占用"},
    TextPair{TextId::PortNoPermission, "%s: no permission to open the serial port", "%s: 无权打开串口"},
    TextPair{TextId::PortOpenFailed, "%s: cannot open the serial port (%s)", "%s: 无法打开串口 (%s)"},

    TextPair{TextId::CliNothingReceived, "%s: nothing arrived from the instrument within 20 seconds",
             "%s: 20 秒内未收到仪器的数据"},
    TextPair{TextId::CliNoRequest, "%s: the instrument asked for nothing within 20 seconds", "%s: 20 秒内仪器未请求数据"},
    TextPair{TextId::CliSendIncomplete, "%s: the instrument stopped asking after %s of %s records",
             "%s: 仪器在 %s/%s 条记录后停止请求"},
    TextPair{TextId::CliSimulateDevice, "%s", "%s"},
    TextPair{TextId::CliSimulatePressEnter, "press Enter to start the export", "按回车键开始导出"},
    TextPair{TextId::CliSimulateExported, "exported %s lines", "已导出 %s 行"},
    TextPair{TextId::CliSimulateImported, "received %s records", "已接收 %s 条记录"},
    TextPair{TextId::PtyCannotOpen, "cannot open a pseudo-terminal: %s", "无法打开伪终端: %s"},
};

static_assert(kTexts.size() == static_cast<std::size_t>(TextId::Count_), "one pair per text identifier");

constexpr bool InOrder() {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    if (static_cast<std::size_t>(kTexts[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "pairs must follow the order of TextId");

}  // namespace

std::string_view Text(TextId id, Lang lang) {
  const auto& pair = kTexts.at(static_cast<std::size_t>(id));
  return lang == Lang::English ? pair.english : pair.chinese;
}

std::string FormatText(TextId id, Lang lang, std::string_view arg) {
  std::string text(Text(id, lang));
  for (std::string_view marker : {"%s", "%d"}) {
    if (auto at = text.find(marker); at != std::string::npos) {
      text.replace(at, marker.size(), arg);
      break;
    }
  }
  return text;
}

std::string FormatText(TextId id, Lang lang, std::initializer_list<std::string_view> args) {
  const std::string_view pattern = Text(id, lang);
  std::string text;
  auto arg = args.begin();
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t marker = pattern.find("%s", at);
    if (marker == std::string_view::npos || arg == args.end()) {
      text += pattern.substr(at);
      break;
    }
    text += pattern.substr(at, marker - at);
    text += *arg++;
    at = marker + 2;
  }
  return text;
}

}  // namespace quorvane

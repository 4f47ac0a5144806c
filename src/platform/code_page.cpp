#include "platform/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace quorvane {

// A converter is made for every call: that costs well under a microsecond, and keeps each call
// free of the state and the sticky error flag a reused converter carries over.

CodePage::CodePage(const QString& name) : name_(name), encodedName_(name.toLatin1()) {
  valid_ = !name.isEmpty() && QStringDecoder(encodedName_.constData()).isValid() &&
           QStringEncoder(encodedName_.constData()).isValid();
}

QString CodePage::Decode(std::string_view bytes) const {
  if (!valid_ || bytes.empty()) return {};
  // ICU silently drops an incomplete character at the very end; a line feed behind it (never part
  // of a multi-byte character) turns that into U+FFFD like any other bad byte, and is cut off again.
  // Code pages where a single line feed byte is no character at all (UTF-16) go without it.
  QByteArray input(bytes.data(), static_cast<qsizetype>(bytes.size()));
  input.append('\n');
  QString text = QStringDecoder(encodedName_.constData(), QStringConverter::Flag::Stateless).decode(input);
  if (text.endsWith(u'\n')) {
    text.chop(1);
    return text;
  }
  input.chop(1);
  return QStringDecoder(encodedName_.constData(), QStringConverter::Flag::Stateless).decode(input);
}

std::optional<QString> CodePage::DecodeExactly(std::string_view bytes) const {
  QString text = Decode(bytes);
  const auto back = Encode(text);
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

std::optional<std::string> CodePage::Encode(const QString& text) const {
  if (!valid_) return std::nullopt;
  if (text.isEmpty()) return std::string();
  QStringEncoder encoder(encodedName_.constData(), QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  // ICU puts a substitute byte in for a character it cannot map, and not every converter reports
  // it; only text that reads back unchanged is taken.
  QStringDecoder decoder(encodedName_.constData(), QStringConverter::Flag::Stateless);
  if (QString(decoder.decode(bytes)) != text || decoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace quorvane

#pragma once

#include <QFile>
#include <QLatin1String>
#include <QPushButton>
#include <QString>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace quorvane {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Controls carry the names users and tests know them by.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

inline QPushButton* Button(const char* name) { return Named(new QPushButton, name); }

// A catalogue text (UTF-8) as cell bytes; kept as it is when the code page cannot hold it.
inline std::string CellsOf(const CodePage& codePage, std::string_view utf8) {
  auto bytes = codePage.Encode(FromUtf8(utf8));
  return bytes ? *bytes : std::string(utf8);
}

// A path as the core's file functions take it: the file system's own bytes.
inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace quorvane

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QTableWidget;
class QTableWidgetItem;

namespace quorvane {

// A read-only table of results: whole rows chosen one at a time, Tab leaves
// it, the last column takes what is left.
QTableWidget* ResultTable(const char* name, const QStringList& headers);

// A right-aligned cell, as numbers line up.
QTableWidgetItem* NumberItem(const QString& text);

// `decimals` fixed decimals; nothing for no value.
QString Fixed(double value, int decimals);
QString Fixed(const std::optional<double>& value, int decimals);
// The same; a value that rounds to nothing has no sign.
QString Number(double value, int decimals);

}  // namespace quorvane

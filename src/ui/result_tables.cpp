#include "ui/result_tables.h"

#include <QHeaderView>
#include <QTableWidget>

#include "ui/window_util.h"

namespace quorvane {

QTableWidget* ResultTable(const char* name, const QStringList& headers) {
  auto* table = Named(new QTableWidget(0, static_cast<int>(headers.size())), name);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QTableWidgetItem* NumberItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString Fixed(const std::optional<double>& value, int decimals) { return value ? Fixed(*value, decimals) : QString(); }

QString Number(double value, int decimals) {
  const QString text = Fixed(value, decimals);
  const QString zero = Fixed(0.0, decimals);
  return text == QLatin1Char('-') + zero ? zero : text;
}

}  // namespace quorvane

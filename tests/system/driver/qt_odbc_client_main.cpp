// Reads the data source "Bank" with Qt's ODBC plugin, as a Qt application does. The working folder holds
// "queries", one statement a line. Prints, for each query, "== " and the query, then each row as its values
// joined by "|", NULL as "NULL"; then "ok". Exits 1 with the error of a query that fails.

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <cstdio>

int main(int aCount, char** aArguments) {
  const QCoreApplication application(aCount, aArguments);
  QSqlDatabase database = QSqlDatabase::addDatabase("QODBC");
  database.setDatabaseName("Bank");
  if (!database.open()) {
    std::printf("error: %s\n", database.lastError().text().toUtf8().constData());
    return 1;
  }
  QFile file("queries");
  if (!file.open(QIODevice::ReadOnly)) {
    std::printf("error: no queries\n");
    return 1;
  }
  const QStringList queries = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  for (const QString& text : queries) {
    std::printf("== %s\n", text.toUtf8().constData());
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(text)) {
      std::printf("error: %s\n", query.lastError().text().toUtf8().constData());
      return 1;
    }
    while (query.next()) {
      QStringList values;
      for (int column = 0; column < query.record().count(); ++column) {
        const QVariant value = query.value(column);
        values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
      }
      std::printf("%s\n", values.join('|').toUtf8().constData());
    }
    if (query.lastError().isValid()) {
      std::printf("error: %s\n", query.lastError().text().toUtf8().constData());
      return 1;
    }
  }
  std::printf("ok\n");
  return 0;
}

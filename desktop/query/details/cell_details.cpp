#include "desktop/query/details/cell_details.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

TDetailsForm FormOf(const QString& aText) {
  if (aText.startsWith("{\\rtf")) return dfRichText;
  if (aText.startsWith('<') && aText.endsWith('>')) return dfXml;
  if (aText.startsWith('{') && aText.endsWith('}')) return dfJson;
  return dfText;
}

// Binary fields hold documents in UTF-16 as well as in single bytes.
QString TextOf(const TResultField& aField, std::string_view aValue) {
  if (aField.IsBinary() && aValue.size() % 2 == 0) {
    QString wide(static_cast<qsizetype>(aValue.size() / 2), Qt::Uninitialized);
    std::ranges::copy(aValue, reinterpret_cast<char*>(wide.data()));
    if (FormOf(wide) != dfText) return wide;
  }
  return QString::fromStdString(DecodeTextFile(aValue));
}

QByteArray BytesOf(const TResultField& aField, std::string_view aValue) {
  if (!aField.IsUnicode()) return {aValue.data(), static_cast<qsizetype>(aValue.size())};
  const QString text = QString::fromUtf8(aValue.data(), static_cast<qsizetype>(aValue.size()));
  return {reinterpret_cast<const char*>(text.utf16()), text.size() * 2};
}

}  // namespace

TCellDetails DescribeCell(const TResultField& aField, const TCell& aCell, bool aBinary) {
  const std::string_view value = aCell.value_or("");
  TCellDetails details{
      .FForm = dfBytes, .FBytes = BytesOf(aField, value), .FGrouping = aField.IsUnicode() ? 2 : 1};
  if (!aBinary) {
    const QString text = TextOf(aField, value);
    if (const TDetailsForm form = FormOf(text); form != dfText || !aField.IsBinary()) {
      details.FForm = form;
      details.FText = form == dfXml ? IndentXml(text) : text;
    }
  }

  QString info = QString("%1 characters").arg(details.FText.size());
  if (details.FForm == dfBytes) info = QString("%1 bytes").arg(details.FBytes.size());
  if (details.FForm == dfRichText) info = QString("%1 Bytes").arg(details.FBytes.size());
  details.FCaption = "Field [" + QString::fromStdString(aField.FName) + "] " + info;
  return details;
}

QString IndentXml(const QString& aText) {
  QXmlStreamReader reader(aText);
  reader.setNamespaceProcessing(false);
  QString result;
  QXmlStreamWriter writer(&result);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);

  bool justOpened = false;
  QString blanks;  // the old indentation, unless they are all that an element holds
  while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
    if (reader.isWhitespace()) {
      blanks += reader.text();
      continue;
    }
    if (!blanks.isEmpty() && (reader.isCharacters() || (justOpened && reader.isEndElement()))) {
      writer.writeCharacters(blanks);
    }
    blanks.clear();
    justOpened = reader.isStartElement();
    if (reader.isStartElement()) {
      writer.writeStartElement(reader.qualifiedName().toString());
      for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
      }
    } else if (!reader.isStartDocument()) {
      writer.writeCurrentToken(reader);
    } else if (!reader.documentVersion().isEmpty()) {
      result = aText.left(aText.indexOf("?>") + 2);
    }
  }
  return reader.hasError() ? aText : result.trimmed();
}

}  // namespace dravik

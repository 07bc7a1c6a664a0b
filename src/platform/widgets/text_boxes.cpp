/*
 * Reduces a paste to a private QMimeData filled from one source format, tried in the order Qt rich
 * text, HTML, plain text. Both boxes build that copy first and hand it to their Qt base class;
 * they differ in whether rich formats are considered. A null copy leaves the box unchanged.
 */
#include "platform/widgets/text_boxes.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace platform {

namespace {

const QString kQtRichText = QStringLiteral("application/x-qrichtext");

} // namespace

std::unique_ptr<QMimeData> PastedData(const QMimeData* source, bool richText)
{
    if (source == nullptr)
        return nullptr;
    // The formats are asked once; the owner answers them without sending
    // the data, which is fetched below for one format alone.
    const QStringList formats = source->formats();
    auto data = std::make_unique<QMimeData>();
    if (richText && formats.contains(kQtRichText)) {
        const QByteArray rich = source->data(kQtRichText);
        // An empty answer ends the paste even if HTML or plain text was also listed; no second
        // format is tried.
        if (rich.isEmpty())
            return nullptr;
        data->setData(kQtRichText, rich);
        data->setText(QTextDocumentFragment::fromHtml(QString::fromUtf8(rich)).toPlainText());
        return data;
    }
    if (richText && formats.contains(QStringLiteral("text/html"))) {
        const QString html = source->html();
        if (html.isEmpty())
            return nullptr;
        data->setHtml(html);
        data->setText(QTextDocumentFragment::fromHtml(html).toPlainText());
        return data;
    }
    if (!formats.contains(QStringLiteral("text/plain")))
        return nullptr;
    const QString text = source->text();
    if (text.isEmpty())
        return nullptr;
    data->setText(text);
    return data;
}

void TPlainTextBox::insertFromMimeData(const QMimeData* source)
{
    if (const std::unique_ptr<QMimeData> data = PastedData(source, false))
        QPlainTextEdit::insertFromMimeData(data.get());
}

void TRichTextBox::insertFromMimeData(const QMimeData* source)
{
    // With acceptRichText() off, a source offering HTML and plain text yields the plain text, and
    // one offering HTML alone inserts nothing.
    if (const std::unique_ptr<QMimeData> data = PastedData(source, acceptRichText()))
        QTextEdit::insertFromMimeData(data.get());
}

} // namespace platform

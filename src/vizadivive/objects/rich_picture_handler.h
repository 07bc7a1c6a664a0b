#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTextObjectInterface>

// Lays out and paints the pictures of a rich-text document at exactly the
// size their format gives, in the document's own units. Qt's own image
// handler scales sizes by the device's resolution against the screen's,
// which would make a layout depend on the screen.
namespace vizadivive {

class TRxPictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit TRxPictureHandler(QObject* parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QHash<QString, QImage> images_;
};

} // namespace vizadivive

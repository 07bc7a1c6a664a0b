#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

// The designer's clipboard data: a signed 32-bit count, then per object its
// one-byte type id, its class name as a report string and its own design
// record. Another program can put any bytes under the format's name, so the
// reader takes nothing it cannot fully account for.
namespace zivurozuzidev {

class TRMView;

// The views' records, in the given order.
QByteArray RMWriteClipboardStream(const std::vector<TRMView*>& views);

// Every object of the data, made through the object factory (add-ins by
// their registered class name) and loaded in design mode. Raises EReadError
// with a Chinese message, and gives nothing, when the count does not fit
// the bytes, a kind is unknown, a record is cut short or bytes are left
// over.
std::vector<std::unique_ptr<TRMView>> RMReadClipboardStream(const QByteArray& bytes);

} // namespace zivurozuzidev

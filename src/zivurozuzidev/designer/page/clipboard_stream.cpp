/*
 * Turns a list of report objects into one block of bytes for the clipboard and builds new objects
 * from such a block. The writer and the reader share one layout, so a change to the order of
 * fields in one must be made in the other. The reader hands back the full list or raises.
 */
#include "zivurozuzidev/designer/page/clipboard_stream.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"

namespace zivurozuzidev {

namespace {

// The smallest record: the type byte and an empty class name's length.
constexpr qint64 kSmallestRecord = 3;

[[noreturn]] void Damaged()
{
    throw platform::EReadError(QStringLiteral("剪贴板中的报表对象数据已损坏"));
}

} // namespace

QByteArray RMWriteClipboardStream(const std::vector<TRMView*>& views)
{
    platform::TMemoryStream stream;
    // Holds the count's four bytes until the loop has run; they are then overwritten at position
    // 0.
    RMWriteInt32(stream, 0);
    qint32 count = 0;
    for (TRMView* view : views) {
        view->StreamMode = TRMStreamMode::rmsmDesigning;
        RMWriteByte(stream, view->Typ);
        RMWriteString(stream, view->ClassName());
        view->SaveToStream(stream);
        ++count;
    }
    stream.SetPosition(0);
    RMWriteInt32(stream, count);
    return stream.Bytes();
}

std::vector<std::unique_ptr<TRMView>> RMReadClipboardStream(const QByteArray& bytes)
{
    std::vector<std::unique_ptr<TRMView>> objects;
    platform::TMemoryStream stream(bytes);
    try {
        if (stream.Size() < 4)
            Damaged();
        const qint32 count = RMReadInt32(stream);
        // Of 10 bytes, the 6 after the count hold at most 6 / 3 = 2 records, so a count of 3 fails
        // here before an object is made.
        if (count < 0 || count > (stream.Size() - stream.Position()) / kSmallestRecord)
            Damaged();
        for (qint32 i = 0; i < count; ++i) {
            const int type = RMReadByte(stream);
            const QString className = RMReadString(stream);
            std::unique_ptr<TRMView> view;
            // A factory failure becomes a null view, so both ways of not knowing a type end in the
            // message that names it.
            try {
                view = RMCreateObject(type, className);
            } catch (const platform::Exception&) {
                view.reset();
            }
            if (!view)
                throw platform::EReadError(
                    QStringLiteral("剪贴板中的对象类型 %1（%2）未知").arg(type).arg(className.left(64)));
            view->StreamMode = TRMStreamMode::rmsmDesigning;
            view->NeedCreateName = false;
            view->LoadFromStream(stream);
            if (stream.Position() > stream.Size())
                Damaged();
            objects.push_back(std::move(view));
        }
        if (stream.Position() != stream.Size())
            Damaged();
    } catch (const platform::EReadError&) {
        // Passed on as it is, so that the unknown-type message is not replaced by the general one.
        throw;
    } catch (const platform::Exception&) {
        Damaged();
    }
    return objects;
}

} // namespace zivurozuzidev

#include "vizadivive/script/event_adapters.h"

#include "platform/exceptions.h"

namespace vizadivive {

void TfsEventAdapter::CallHandler(const std::vector<Variant>& Params)
{
    TfsProcVariable* handler = Handler();
    const int stackIndex = handler->Executing() ? handler->SaveLocalVariables() : -1;
    auto restore = [&] {
        if (stackIndex >= 0)
            handler->RestoreLocalVariables(stackIndex, true);
    };
    try {
        const int count = std::min(handler->Count(), int(Params.size()));
        for (int i = 0; i < count; ++i)
            handler->Params(i)->SetValue(Params[size_t(i)]);
        handler->GetValue();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

Variant TfsEventAdapter::HandlerParam(int Index) const
{
    return Handler()->Params(Index)->GetValue();
}

Variant TfsEventAdapter::SenderValue(platform::TObject* Sender)
{
    return fsObjectValue(Sender);
}

void TfsNotifyEvent::DoEvent(platform::TObject* Sender)
{
    CallHandler({SenderValue(Sender)});
}

std::function<void(platform::TObject*)> TfsNotifyEvent::GetMethod()
{
    return [this](platform::TObject* Sender) { DoEvent(Sender); };
}

void TfsMouseEvent::DoEvent(platform::TObject* Sender, int Button, quint8 Shift, int X, int Y)
{
    CallHandler({SenderValue(Sender), Variant(Button), Variant(int(Shift)), Variant(X), Variant(Y)});
}

std::function<void(platform::TObject*, int, quint8, int, int)> TfsMouseEvent::GetMethod()
{
    return [this](platform::TObject* Sender, int Button, quint8 Shift, int X, int Y) {
        DoEvent(Sender, Button, Shift, X, Y);
    };
}

void TfsMouseMoveEvent::DoEvent(platform::TObject* Sender, quint8 Shift, int X, int Y)
{
    CallHandler({SenderValue(Sender), Variant(int(Shift)), Variant(X), Variant(Y)});
}

std::function<void(platform::TObject*, quint8, int, int)> TfsMouseMoveEvent::GetMethod()
{
    return [this](platform::TObject* Sender, quint8 Shift, int X, int Y) { DoEvent(Sender, Shift, X, Y); };
}

void TfsKeyEvent::DoEvent(platform::TObject* Sender, quint16& Key, quint8 Shift)
{
    CallHandler({SenderValue(Sender), Variant(int(Key)), Variant(int(Shift))});
    Key = quint16(HandlerParam(1).AsInteger());
}

std::function<void(platform::TObject*, quint16&, quint8)> TfsKeyEvent::GetMethod()
{
    return [this](platform::TObject* Sender, quint16& Key, quint8 Shift) { DoEvent(Sender, Key, Shift); };
}

void TfsKeyPressEvent::DoEvent(platform::TObject* Sender, QChar& Key)
{
    CallHandler({SenderValue(Sender), Variant(QString(Key))});
    const QString text = platform::VarToStr(HandlerParam(1));
    if (!text.isEmpty())
        Key = text.at(0);
}

std::function<void(platform::TObject*, QChar&)> TfsKeyPressEvent::GetMethod()
{
    return [this](platform::TObject* Sender, QChar& Key) { DoEvent(Sender, Key); };
}

void TfsCloseEvent::DoEvent(platform::TObject* Sender, int& Action)
{
    CallHandler({SenderValue(Sender), Variant(Action)});
    Action = HandlerParam(1).AsInteger();
}

std::function<void(platform::TObject*, int&)> TfsCloseEvent::GetMethod()
{
    return [this](platform::TObject* Sender, int& Action) { DoEvent(Sender, Action); };
}

void TfsCloseQueryEvent::DoEvent(platform::TObject* Sender, bool& CanClose)
{
    CallHandler({SenderValue(Sender), Variant(CanClose)});
    CanClose = HandlerParam(1).AsBoolean();
}

std::function<void(platform::TObject*, bool&)> TfsCloseQueryEvent::GetMethod()
{
    return [this](platform::TObject* Sender, bool& CanClose) { DoEvent(Sender, CanClose); };
}

void TfsCanResizeEvent::DoEvent(platform::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)
{
    CallHandler({SenderValue(Sender), Variant(NewWidth), Variant(NewHeight), Variant(Resize)});
    NewWidth = HandlerParam(1).AsInteger();
    NewHeight = HandlerParam(2).AsInteger();
    Resize = HandlerParam(3).AsBoolean();
}

std::function<void(platform::TObject*, int&, int&, bool&)> TfsCanResizeEvent::GetMethod()
{
    return [this](platform::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize) {
        DoEvent(Sender, NewWidth, NewHeight, Resize);
    };
}

} // namespace vizadivive

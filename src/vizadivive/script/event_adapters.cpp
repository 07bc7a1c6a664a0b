/*
 * Carries control events into script procedures and brings changed var parameters back.
 * fsEventAdapterFor finds or creates the adapter for an object's event, and GetMethod gives the
 * function to connect to the control. When that function fires, DoEvent packs the arguments as
 * Variants with the sender first, CallHandler runs the procedure, and the events with var
 * parameters then read them from the procedure that ran.
 */
#include "vizadivive/script/event_adapters.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/script/script.h"

namespace vizadivive {

TfsCustomEvent* fsEventAdapterFor(TfsScript& Program, platform::TObject* Instance, const QString& EventName,
                                  TfsProcVariable* Handler, const TfsEventClass& Event)
{
    // Table items of other types give a null cast and are skipped. Event names are compared with
    // case, so a different spelling would get a second adapter.
    for (int i = Program.Count() - 1; i >= 0; --i) {
        auto* adapter = dynamic_cast<TfsCustomEvent*>(Program.Items(i));
        if (adapter && adapter->Instance() == Instance && adapter->EventName() == EventName) {
            // Reused rather than replaced: the adapter may be running right
            // now, when a handler assigns its own event.
            adapter->SetHandler(Handler);
            return adapter;
        }
    }
    std::unique_ptr<TfsCustomEvent> adapter = Event.Create(Instance, Handler);
    adapter->SetEventName(EventName);
    // The plain pointer is taken before the move, which empties the unique_ptr; from then on
    // Program's table owns the adapter.
    TfsCustomEvent* stored = adapter.get();
    Program.Add(QString(), std::move(adapter));
    return stored;
}

TfsProcVariable* TfsEventAdapter::CallHandler(const std::vector<Variant>& Params)
{
    // Read once, because the script may swap the handler during the run and the saved locals must
    // return to the procedure they came from.
    TfsProcVariable* handler = Handler();
    // Saving comes before the parameter writes below, which would overwrite values the outer run
    // still uses; -1 means nothing was saved.
    const int stackIndex = handler->Executing() ? handler->SaveLocalVariables() : -1;
    // The running handler gets its locals back, also when this call raised.
    const platform::TScopeExit restore([&] {
        if (stackIndex >= 0)
            handler->RestoreLocalVariables(stackIndex, true);
    });
    // Surplus arguments are dropped: a mouse event supplies five values, so a handler with two
    // parameters receives Sender and Button only.
    const int count = std::min(handler->Count(), int(Params.size()));
    for (int i = 0; i < count; ++i)
        handler->Params(i)->SetValue(Params[size_t(i)]);
    // Reading the value is what runs the procedure, so the parameters must be set by now; its
    // result is ignored.
    handler->GetValue();
    return handler;
}

Variant TfsEventAdapter::HandlerParam(TfsProcVariable* Handler, int Index)
{
    return Handler->Params(Index)->GetValue();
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
    // The function holds a bare pointer to the adapter, which must outlive the connection. The
    // handler is looked up at each firing, so a replaced one takes effect without reconnecting.
    return [this](platform::TObject* Sender) { DoEvent(Sender); };
}

void TfsMouseEvent::DoEvent(platform::TObject* Sender, int Button, quint8 Shift, int X, int Y)
{
    // Shift travels as a plain number: ssShift with ssLeft is bits 0 and 3, so 1 + 8 = 9.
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
    TfsProcVariable* handler = CallHandler({SenderValue(Sender), Variant(int(Key)), Variant(int(Shift))});
    // Index 0 is Sender, so Key is 1. The result is cut to 16 bits: 65549 becomes 13.
    Key = quint16(HandlerParam(handler, 1).AsInteger());
}

std::function<void(platform::TObject*, quint16&, quint8)> TfsKeyEvent::GetMethod()
{
    return [this](platform::TObject* Sender, quint16& Key, quint8 Shift) { DoEvent(Sender, Key, Shift); };
}

void TfsKeyPressEvent::DoEvent(platform::TObject* Sender, QChar& Key)
{
    TfsProcVariable* handler = CallHandler({SenderValue(Sender), Variant(QString(Key))});
    const QString text = platform::VarToStr(HandlerParam(handler, 1));
    // Only the first character counts, so a handler that leaves "AB" gives A.
    if (!text.isEmpty())
        Key = text.at(0);
}

std::function<void(platform::TObject*, QChar&)> TfsKeyPressEvent::GetMethod()
{
    return [this](platform::TObject* Sender, QChar& Key) { DoEvent(Sender, Key); };
}

void TfsCloseEvent::DoEvent(platform::TObject* Sender, int& Action)
{
    TfsProcVariable* handler = CallHandler({SenderValue(Sender), Variant(Action)});
    // A handler that leaves Action alone returns the number it was given, as the parameter was
    // loaded with it.
    Action = HandlerParam(handler, 1).AsInteger();
}

std::function<void(platform::TObject*, int&)> TfsCloseEvent::GetMethod()
{
    return [this](platform::TObject* Sender, int& Action) { DoEvent(Sender, Action); };
}

void TfsCloseQueryEvent::DoEvent(platform::TObject* Sender, bool& CanClose)
{
    TfsProcVariable* handler = CallHandler({SenderValue(Sender), Variant(CanClose)});
    CanClose = HandlerParam(handler, 1).AsBoolean();
}

std::function<void(platform::TObject*, bool&)> TfsCloseQueryEvent::GetMethod()
{
    return [this](platform::TObject* Sender, bool& CanClose) { DoEvent(Sender, CanClose); };
}

void TfsCanResizeEvent::DoEvent(platform::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)
{
    TfsProcVariable* handler =
        CallHandler({SenderValue(Sender), Variant(NewWidth), Variant(NewHeight), Variant(Resize)});
    // Read in order, so a handler without a Resize parameter raises after both sizes have been
    // stored.
    NewWidth = HandlerParam(handler, 1).AsInteger();
    NewHeight = HandlerParam(handler, 2).AsInteger();
    Resize = HandlerParam(handler, 3).AsBoolean();
}

std::function<void(platform::TObject*, int&, int&, bool&)> TfsCanResizeEvent::GetMethod()
{
    return [this](platform::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize) {
        DoEvent(Sender, NewWidth, NewHeight, Resize);
    };
}

} // namespace vizadivive

#pragma once

#include "vizadivive/script/script_classes.h"

#include <QChar>
#include <functional>
#include <memory>
#include <vector>

// Adapters that let a control's event run a script procedure. Each adapter
// has an entry, DoEvent, with the event's own parameters; a binding module
// connects that entry to the control (a Qt signal, a handler slot) through
// GetMethod, and var parameters come back from the procedure's parameters
// once it has run. Mouse buttons, shift states and close actions travel as
// the platform's ordinals: mbLeft 0, mbRight 1, mbMiddle 2; ssShift, ssAlt,
// ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble as bits 0 to 6; caNone 0,
// caHide 1, caFree 2, caMinimize 3.
namespace vizadivive {

class TfsEventAdapter : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;

    // Runs the handler with the arguments for its leading parameters (a
    // handler with more parameters than the event supplies keeps the rest
    // unassigned). A handler that is already running, because its event
    // fired again from inside it, gets its locals back afterwards. Returns
    // the handler that ran: the script may have given the adapter another
    // one meanwhile.
    TfsProcVariable* CallHandler(const std::vector<Variant>& Params);

protected:
    // Parameter Index of the handler after the call; a handler that lacks it
    // raises the list-index error.
    static Variant HandlerParam(TfsProcVariable* Handler, int Index);
    static Variant SenderValue(platform::TObject* Sender);
};

class TfsNotifyEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender);
    std::function<void(platform::TObject*)> GetMethod();
};

class TfsMouseEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, int Button, quint8 Shift, int X, int Y);
    std::function<void(platform::TObject*, int, quint8, int, int)> GetMethod();
};

class TfsMouseMoveEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, quint8 Shift, int X, int Y);
    std::function<void(platform::TObject*, quint8, int, int)> GetMethod();
};

class TfsKeyEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, quint16& Key, quint8 Shift);
    std::function<void(platform::TObject*, quint16&, quint8)> GetMethod();
};

class TfsKeyPressEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    // A handler that leaves an empty text leaves the key as it was.
    void DoEvent(platform::TObject* Sender, QChar& Key);
    std::function<void(platform::TObject*, QChar&)> GetMethod();
};

class TfsCloseEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, int& Action);
    std::function<void(platform::TObject*, int&)> GetMethod();
};

class TfsCloseQueryEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, bool& CanClose);
    std::function<void(platform::TObject*, bool&)> GetMethod();
};

class TfsCanResizeEvent : public TfsEventAdapter {
public:
    using TfsEventAdapter::TfsEventAdapter;
    void DoEvent(platform::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    std::function<void(platform::TObject*, int&, int&, bool&)> GetMethod();
};

// The adapter in Program's table that serves Instance's event EventName,
// now with Handler: made by Event.Create on the first assignment and reused
// on every later one, so a script that assigns a handler per row keeps one
// adapter per event instead of piling them up until it is cleared.
TfsCustomEvent* fsEventAdapterFor(TfsScript& Program, platform::TObject* Instance, const QString& EventName,
                                  TfsProcVariable* Handler, const TfsEventClass& Event);

// The Create half of an event kind (TfsEventClass) for an adapter class.
template <class Adapter>
std::unique_ptr<TfsCustomEvent> fsCreateEventAdapter(platform::TObject* AObject, TfsProcVariable* AHandler)
{
    return std::make_unique<Adapter>(AObject, AHandler);
}

} // namespace vizadivive

/*
 * Makes the platform's common dialogs and three message and input routines callable from a script.
 * The constructor declares the option types, then the dialog classes, then the routines, and gives
 * one shared callback to each method it adds. A script call comes back through that callback to
 * DispatchCall, which picks the operation by class record and method name, converts the script's
 * values and wraps the result in a Variant.
 */
#include "vizadivive/script/dialogs_module.h"

#include "platform/widgets/dialogs.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// The message dialog's type, checked: a number outside the enumeration would
// otherwise reach the platform as no type at all.
platform::TMsgDlgType DialogType(int ordinal)
{
    // Both ends are accepted: mtWarning and mtCustom pass, while the number just above mtCustom
    // raises with that number in the message.
    if (ordinal < platform::mtWarning || ordinal > platform::mtCustom)
        throw platform::EConvertError(QStringLiteral("%1 is not a TMsgDlgType value").arg(ordinal));
    return platform::TMsgDlgType(ordinal);
}

} // namespace

const TClassInfo& TfsDialogsRTTI::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TfsDialogsRTTI>(QStringLiteral("TfsDialogsRTTI"),
                                                                         platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfsDialogsModule::TfsDialogsModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // The callback captures the module itself, so the module has to live as long as the script can
    // still call through it.
    const TfsCallMethodNewEvent call = [this](TObject* i, const TClassInfo* c, const QString& n, TfsMethodHelper* h) {
        return DispatchCall(i, c, n, h);
    };
    // Element lists as the dialogs declare them; the script trims the blanks.
    s->AddEnumSet(QStringLiteral("TOpenOptions"),
                  QStringLiteral("ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, "
                                 "ofNoValidate, ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, "
                                 "ofFileMustExist, ofCreatePrompt,ofShareAware, ofNoReadOnlyReturn, "
                                 "ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, ofOldStyleDialog, "
                                 "ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing"));
    s->AddEnum(QStringLiteral("TFileEditStyle"), QStringLiteral("fsEdit, fsComboBox"));
    s->AddEnumSet(QStringLiteral("TColorDialogOptions"),
                  QStringLiteral("cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor"));
    s->AddEnumSet(QStringLiteral("TFontDialogOptions"),
                  QStringLiteral("fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, "
                                 "fdNoFaceSel, fdNoOEMFonts,fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  "
                                 "fdNoVectorFonts,fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton"));
    s->AddEnum(QStringLiteral("TFontDialogDevice"), QStringLiteral("fdScreen, fdPrinter, fdBoth"));
    s->AddEnum(QStringLiteral("TPrintRange"), QStringLiteral("prAllPages, prSelection, prPageNums"));
    s->AddEnumSet(QStringLiteral("TPrintDialogOptions"),
                  QStringLiteral("poPrintToFile, poPageNums, poSelection,poWarning, poHelp, poDisablePrintToFile"));
    // DispatchCall passes the number behind these names to DialogType, which casts it unchanged,
    // so the names have to carry the platform's own ordinals.
    s->AddEnum(QStringLiteral("TMsgDlgType"),
               QStringLiteral("mtWarning, mtError, mtInformation, mtConfirmation, mtCustom"));
    s->AddEnumSet(QStringLiteral("TMsgDlgButtons"),
                  QStringLiteral("mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, "
                                 "mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp"));

    // The ancestor goes in before the dialogs that name it as their parent. When AddClass gives no
    // class variable, Execute is left out and registration carries on.
    if (TfsClassVariable* c = s->AddClass(platform::TCommonDialog::StaticClassInfo(), QStringLiteral("TComponent")))
        c->AddMethod(QStringLiteral("function Execute: Boolean"), call);
    // These six add no methods of their own: Execute is declared on TCommonDialog, and
    // DispatchCall compares with that class record only.
    for (const TClassInfo* info :
         {&platform::TOpenDialog::StaticClassInfo(), &platform::TSaveDialog::StaticClassInfo(),
          &platform::TColorDialog::StaticClassInfo(), &platform::TFontDialog::StaticClassInfo(),
          &platform::TPrintDialog::StaticClassInfo(), &platform::TPrinterSetupDialog::StaticClassInfo()})
        s->AddClass(*info, QStringLiteral("TCommonDialog"));

    const QString other = QStringLiteral("ctOther");
    s->AddMethod(QStringLiteral("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                                "HelpCtx: Longint): Integer"),
                 call, other);
    s->AddMethod(QStringLiteral("function InputBox(ACaption, APrompt, ADefault: string): string"), call, other);
    s->AddMethod(QStringLiteral("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"), call,
                 other);
}

// Class records are compared by address and names by exact text in capitals, so a mixed-case name
// matches no branch.
Variant TfsDialogsModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                       TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    const auto p = [Caller](int i) { return Caller->Params(i); };
    if (ClassType == &platform::TCommonDialog::StaticClassInfo()) {
        if (m == QLatin1String("EXECUTE"))
            return Variant(fsSelf<platform::TCommonDialog>(Instance, m).Execute());
    } else if (m == QLatin1String("MESSAGEDLG")) {
        // Arguments are converted before the box opens, so a DlgType outside the enumeration
        // raises without showing anything.
        return Variant(platform::MessageDlg(p(0).AsString(), DialogType(p(1).AsInteger()),
                                            platform::TMsgDlgButtons(fsSetBits(p(2))), p(3).AsInteger()));
    } else if (m == QLatin1String("INPUTBOX")) {
        return Variant(platform::InputBox(p(0).AsString(), p(1).AsString(), p(2).AsString()));
    } else if (m == QLatin1String("INPUTQUERY")) {
        // InputQuery changes the text it is given, so the script's value is copied into a local
        // first.
        QString value = p(2).AsString();
        const bool confirmed = platform::InputQuery(p(0).AsString(), p(1).AsString(), value);
        // Slot 2 is the var parameter Value. It is written back whether or not the user confirmed;
        // the script learns which from the result.
        Caller->SetParams(2, Variant(value));
        return Variant(confirmed);
    }
    // Reached when no branch matched, so an unknown name yields 0 instead of raising.
    return Variant(0);
}

} // namespace vizadivive

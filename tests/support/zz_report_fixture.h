#pragma once

#include "platform/widgets/dialogs.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"

#include <QHash>
#include <QStringList>
#include <memory>

// What the report tests share: a printable object with a published Left,
// text lines, a display format and the hide-zeros switch; a user dataset
// whose rows are a table of values; and a prompt service that records the
// message boxes it is asked to show.
namespace zztest {

class TReportTestView : public zivurozuzidev::TRMCustomView {
public:
    KELVORA_CLASS(TReportTestView)
    explicit TReportTestView(const QString& name) { SetName(name); }

    int Left() const { return left_; }
    void SetLeft(int value) { left_ = value; }
    const platform::TStrings* Memo() const override { return &lines; }
    void GetDisplayFormat(QString& text, zivurozuzidev::TRMFormat& format) const override
    {
        text = formatText;
        format = zivurozuzidev::TRMFormat();
        QString parsed = formatText;
        zivurozuzidev::RMParseDisplayFormat(parsed, format);
        text = parsed;
    }
    bool HideZeros() const override { return hideZeros; }
    void SetHoldsString(bool value) override { holdsString = value; }

    platform::TStringList lines;
    QString formatText;
    bool hideZeros = false;
    bool holdsString = false;

private:
    int left_ = 0;
};

inline const platform::TClassInfo& TReportTestView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TReportTestView>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TReportTestView"), zivurozuzidev::TRMCustomView::StaticClassInfo(),
        {P::Integer("Left", &TReportTestView::Left, &TReportTestView::SetLeft)});
    return info;
}

// A user dataset over rows of named values; each row is a hash from field
// name to value, the first row's names are the field list.
inline zivurozuzidev::TRMUserDataset* MakeRowsDataset(platform::TComponent* owner, const QString& name,
                                                      const QString& alias,
                                                      std::vector<QHash<QString, platform::Variant>> rows,
                                                      const QStringList& fields)
{
    auto* dataset = new zivurozuzidev::TRMUserDataset(owner);
    dataset->SetName(name);
    dataset->SetAliasName(alias);
    for (const QString& field : fields)
        dataset->FieldList().Add(field);
    dataset->OnCheckEOF = [count = int(rows.size())](zivurozuzidev::TRMDataset& sender, bool& eof) {
        eof = sender.RecordNo() >= count;
    };
    // Field names reach the handlers as a report writes them, in any case.
    auto valueOf = [rows = std::move(rows)](const zivurozuzidev::TRMDataset& sender, const QString& field) {
        if (sender.RecordNo() < 0 || size_t(sender.RecordNo()) >= rows.size())
            return platform::Variant::Null();
        const QHash<QString, platform::Variant>& row = rows[size_t(sender.RecordNo())];
        for (auto cell = row.cbegin(); cell != row.cend(); ++cell)
            if (cell.key().compare(field, Qt::CaseInsensitive) == 0)
                return cell.value();
        return platform::Variant::Null();
    };
    dataset->OnGetFieldValue = [valueOf](zivurozuzidev::TRMDataset& sender, const QString& field,
                                         platform::Variant& value) { value = valueOf(sender, field); };
    dataset->OnGetFieldDisplayText = [valueOf](zivurozuzidev::TRMDataset& sender, const QString& field,
                                               QString& text) { text = platform::VarToStr(valueOf(sender, field)); };
    return dataset;
}

// Records the message boxes instead of showing them; a question is answered
// with answer (OK, which is no Yes, unless a case sets it).
class TRecordingPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
        return answer;
    }
    QStringList boxes;
    int answer = platform::IDOK;
};

// Installs recording prompts for the lifetime of the scope.
class TScopedPrompts {
public:
    TScopedPrompts()
    {
        auto prompts = std::make_unique<TRecordingPrompts>();
        recorder = prompts.get();
        previous_ = platform::SetPromptService(std::move(prompts));
    }
    ~TScopedPrompts() { platform::SetPromptService(std::move(previous_)); }
    TRecordingPrompts* recorder = nullptr;

private:
    std::unique_ptr<platform::TPromptService> previous_;
};

} // namespace zztest

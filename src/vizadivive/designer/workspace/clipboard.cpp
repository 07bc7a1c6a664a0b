/*
 * Turns the designer's selection into marked text and builds objects back from such text. For a
 * copy, each chosen object is cloned, shifted so that the set starts at its own top-left corner,
 * and written as one XML element; the text goes to the clipboard beside a second format that
 * announces objects. For a paste, the elements become objects owned by a local list, are taken off
 * the report again, and are then placed in text order on the page or in a band pasted before them.
 * Names are settled after placing, and the designer's object list and selection are updated in the
 * same pass.
 */
#include "vizadivive/designer/workspace/clipboard.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <unordered_set>

namespace vizadivive {

namespace {

bool IsDotMatrixObject(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxDMPMemoView*>(c) != nullptr || dynamic_cast<const TfrxDMPLineView*>(c) != nullptr
        || dynamic_cast<const TfrxDMPCommand*>(c) != nullptr;
}

bool IsDotMatrixPage(const TfrxComponent* page)
{
    return dynamic_cast<const TfrxDMPPage*>(page) != nullptr;
}

// The bands a page may hold once.
bool IsSingleBand(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxReportTitle*>(c) != nullptr || dynamic_cast<const TfrxReportSummary*>(c) != nullptr
        || dynamic_cast<const TfrxPageHeader*>(c) != nullptr || dynamic_cast<const TfrxPageFooter*>(c) != nullptr
        || dynamic_cast<const TfrxColumnHeader*>(c) != nullptr || dynamic_cast<const TfrxColumnFooter*>(c) != nullptr;
}

bool PageHasBandOfClass(const TfrxComponent* page, const TfrxComponent* band)
{
    // A band of a derived class counts as the same kind too. Leaving out the band itself lets the
    // check also be asked about a band that already stands on the page.
    for (TfrxComponent* c : page->Objects())
        if (c != band && c->InheritsFrom(band->ClassInfo()))
            return true;
    return false;
}

// Writes an element of one object, moved by the copied set's top-left corner.
QString ElementOf(TfrxComponent* object, TfrxComponent* page, double minLeft, double minTop)
{
    // The clone is created under the page so that Report() further down can find the report the
    // serializer needs. It is destroyed on every way out of the function, so the page keeps
    // nothing of it.
    std::unique_ptr<TfrxComponent> copy(dynamic_cast<TfrxComponent*>(object->ClassInfo().CreateComponent(page)));
    if (copy == nullptr)
        return {};
    auto* sourcePicture = dynamic_cast<TfrxPictureView*>(object);
    {
        bool index = false;
        bool picture = true;
        if (sourcePicture != nullptr) {
            index = sourcePicture->IsImageIndexStored;
            picture = sourcePicture->IsPictureStored;
            // The source's own flags are switched just for the Assign, so that the clone is taken
            // from a picture marked to travel by its number and not with its image.
            sourcePicture->IsImageIndexStored = true;
            sourcePicture->IsPictureStored = false;
        }
        // Puts the flags back even when Assign throws; otherwise a failed copy would leave the
        // user's own picture with changed storage settings.
        platform::TScopeExit back([&] {
            if (sourcePicture != nullptr) {
                sourcePicture->IsImageIndexStored = index;
                sourcePicture->IsPictureStored = picture;
            }
        });
        copy->Assign(object);
    }
    // Set once more on the clone, whatever Assign left there, because the clone is what the
    // serializer writes.
    if (auto* picture = dynamic_cast<TfrxPictureView*>(copy.get())) {
        picture->IsImageIndexStored = true;
        picture->IsPictureStored = false;
    }
    copy->SetLeft(copy->Left() - minLeft);
    // The absolute top is written even for an object inside a band, because PasteText finds the
    // band again by comparing tops. With a band at 100 and an object 20 below its top, the
    // object's AbsTop is 120; a minTop of 100 gives 0 for the band and 20 for the object.
    copy->SetTop(object->AbsTop() - minTop);
    // The serializer has to be given a stream, but nothing is taken from this one: the XML comes
    // back from ObjToXML as a string.
    platform::TMemoryStream none;
    TfrxXMLSerializer serializer(&none);
    serializer.SetOwner(copy->Report());
    return QLatin1Char('<') + object->ClassName() + QStringLiteral(" Name=\"") + object->Name() + QLatin1Char('"')
        + serializer.ObjToXML(copy.get()) + QStringLiteral("/>");
}

} // namespace

QString frxClipboardMarker()
{
    return QStringLiteral("#FR3 clipboard#\n\r");
}

QString frxClipboardObjectsFormat()
{
    return QStringLiteral("application/x-kelvora-vizadivive-objects");
}

bool frxCanPasteOnPage(const TfrxComponent* object, const TfrxComponent* page)
{
    // The tests run from kind to kind and can only turn the result to false. Dialog controls stay
    // off report pages, a dialog page takes nothing but dialog controls and components, dot-matrix
    // objects need a dot-matrix page, and that page in turn takes only those objects and bands.
    const bool reportPage = dynamic_cast<const TfrxReportPage*>(page) != nullptr;
    const bool dialogControl = dynamic_cast<const TfrxDialogControl*>(object) != nullptr;
    const bool dialogComponent = dynamic_cast<const TfrxDialogComponent*>(object) != nullptr;
    const bool dotMatrix = IsDotMatrixObject(object);
    bool result = true;
    if (dialogControl)
        result = !reportPage;
    if (!dialogComponent && !dialogControl && dynamic_cast<const TfrxDialogPage*>(page) != nullptr)
        result = false;
    if (dotMatrix && !IsDotMatrixPage(page))
        result = false;
    if (dynamic_cast<const TfrxBand*>(object) == nullptr && !dotMatrix && IsDotMatrixPage(page))
        result = false;
    // Lines, memos, shapes and dialog components leave before the data page test, so that test
    // does not apply to them. Whatever remains is refused on a data page.
    if (dynamic_cast<const TfrxCustomLineView*>(object) != nullptr
        || dynamic_cast<const TfrxCustomMemoView*>(object) != nullptr
        || dynamic_cast<const TfrxShapeView*>(object) != nullptr || dialogComponent)
        return result;
    if (dynamic_cast<const TfrxDataPage*>(page) != nullptr)
        result = false;
    return result;
}

TfrxClipboard::TfrxClipboard(TfrxCustomDesigner* designer) : designer_(designer) {}

QString TfrxClipboard::CopyText() const
{
    TfrxComponent* page = designer_->Page();
    const std::vector<TfrxComponent*>& selected = designer_->SelectedObjects();
    QString text = frxClipboardMarker();
    if (page == nullptr)
        return text;
    // Starting values above the coordinates expected on a page, so that the first object counted
    // replaces them. The page and the report are left out below, as their own position would pull
    // the corner away from the objects.
    double minLeft = 100000;
    double minTop = 100000;
    for (TfrxComponent* c : selected) {
        if (c == page || c->IsReport())
            continue;
        minLeft = std::min(minLeft, c->AbsLeft());
        minTop = std::min(minTop, c->AbsTop());
    }
    // Looked up once for each object of the page: a walk of the selection
    // for each would make copying thousands of objects take minutes.
    const std::unordered_set<const TfrxComponent*> chosen(selected.begin(), selected.end());
    const auto isChosen = [&chosen](const TfrxComponent* c) { return chosen.count(c) != 0; };
    // The text follows the page's order and not the order of selecting. PasteText can put an
    // object only into a band it has met earlier, so a band's element has to come before those of
    // its objects.
    for (TfrxComponent* c : page->AllObjects()) {
        if (!isChosen(c))
            continue;
        text += ElementOf(c, page, minLeft, minTop);
        if (dynamic_cast<TfrxBand*>(c) == nullptr)
            continue;
        // A band chosen without any of its objects takes all of them along. If at least one of
        // them is chosen too, only the chosen ones are copied, and the loop reaches those by
        // itself.
        const auto& children = c->Objects();
        if (std::none_of(children.begin(), children.end(), isChosen))
            for (TfrxComponent* child : std::vector<TfrxComponent*>(children))
                text += ElementOf(child, page, minLeft, minTop);
    }
    return text;
}

QString TfrxClipboard::Copy()
{
    const QString text = CopyText();
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    // The bytes are not read back by PasteAvailable, which asks only whether the format is
    // present.
    data->setData(frxClipboardObjectsFormat(), QByteArray("#FR3 clipboard#"));
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return text;
}

bool TfrxClipboard::PasteAvailable() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    if (data->hasFormat(frxClipboardObjectsFormat()))
        return true;
    if (!data->hasText())
        return false;
    // Qt hands the clipboard of another program over as a QInternalMimeData,
    // which fetches a format whole from its owner each time it is read: a
    // text of many megabytes would be fetched at every tick of the paste
    // timer. Such a text may hold objects; Paste reads it and tells.
    if (data->inherits("QInternalMimeData"))
        return true;
    return data->text().startsWith(QStringLiteral("#FR3 clipboard#"));
}

bool TfrxClipboard::Paste()
{
    // Stays empty when there is no report or page or the text lacks the marker. The paste then
    // ends without a message; only a failure while reading shows one.
    QString error;
    if (PasteText(QGuiApplication::clipboard()->text(), error))
        return true;
    if (!error.isEmpty())
        frxDesignerPrompts().ErrorMessage(error);
    return false;
}

bool TfrxClipboard::PasteText(const QString& text, QString& error)
{
    auto* report = dynamic_cast<TfrxReport*>(designer_->Report());
    TfrxComponent* page = designer_->Page();
    if (report == nullptr || page == nullptr || !text.startsWith(QStringLiteral("#FR3 clipboard#")))
        return false;

    // Line ends of all three kinds are accepted, as a text may change them on its way between
    // programs. The marker's line feed and carriage return count as two breaks here, so one empty
    // line is left before the first element once the marker is removed.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines.removeFirst();
    platform::TMemoryStream stream(lines.join(QStringLiteral("\r\n")).toUtf8());

    // Every element is read before any is placed, so text that breaks off
    // half way pastes nothing.
    struct Read {
        std::unique_ptr<TfrxComponent> object;
        QString name;
    };
    // Owns the objects until they are placed. Leaving the function early, or skipping an object
    // below, destroys what is still held here.
    std::vector<Read> read;
    try {
        TfrxXMLReader reader(stream);
        while (reader.Position() < reader.Size()) {
            TfrxXMLItem item;
            reader.ReadRootItem(&item);
            if (item.Name().isEmpty())
                break;
            const QString name = item.Prop(QStringLiteral("Name"));
            if (!name.isEmpty() && !platform::TComponent::IsValidIdent(name))
                throw platform::EComponentError(QStringLiteral("粘贴的对象名称“%1”不是有效的标识符").arg(name));
            // The name is taken out before the object is built and kept beside it. The object is
            // read while the report is its parent, where a name already in use would clash; it
            // gets its name once it has been placed.
            item.DeleteProp(QStringLiteral("Name"));
            platform::TMemoryStream none;
            TfrxXMLSerializer serializer(&none);
            // Text from anywhere: a refused value is told with the object it
            // belongs to, in the user's words.
            serializer.SetAttributeError([&](QStringView attribute, QStringView value, const platform::Exception& e) {
                const QString object = name.isEmpty() ? item.Name() : name;
                if (dynamic_cast<const platform::EConvertError*>(&e) != nullptr) {
                    const QString shown =
                        value.size() > 40 ? value.left(40).toString() + QStringLiteral("…") : value.toString();
                    return QStringLiteral("粘贴的对象 %1 的属性 %2 的值“%3”无效").arg(object, attribute.toString(), shown);
                }
                return QStringLiteral("粘贴的对象 %1 的属性 %2 无法读取：%3").arg(object, attribute.toString(), e.Message());
            });
            std::unique_ptr<TfrxComponent> object(
                serializer.ReadComponentStr(report, item.Name() + QLatin1Char(' ') + item.Text()));
            // An element that yields no object ends the reading without an error, and the objects
            // read before it are still placed.
            if (object == nullptr)
                break;
            // A name given a second time (in any case) is read into the
            // object after all and would meet the names given out while
            // placing.
            if (!object->Name().isEmpty())
                throw platform::EComponentError(
                    QStringLiteral("粘贴的对象 %1 的名称给了不止一次").arg(name.isEmpty() ? object->Name() : name));
            // The serializer collects refused values instead of stopping at them, so they have to
            // be looked for after each element. The first one is enough to call off the whole
            // paste.
            if (!serializer.Errors().isEmpty())
                throw platform::Exception(serializer.Errors().first());
            read.push_back({std::move(object), name});
        }
    } catch (const platform::Exception& e) {
        error = e.Message();
        return false;
    }

    // The objects were read into the report's list of children, each at its
    // end: leaving it from the end costs nothing per object, where leaving
    // it in their order would walk and shift the whole list each time.
    for (auto it = read.rbegin(); it != read.rend(); ++it)
        it->object->SetParent(nullptr);

    std::vector<TfrxComponent*>& selection = designer_->SelectedObjects();
    std::vector<TfrxComponent*>& objects = designer_->Objects();
    // Cleared only after reading has succeeded, so a failed paste leaves the user's selection as
    // it was.
    selection.clear();
    std::vector<TfrxBand*> pastedBands;
    for (Read& r : read) {
        TfrxComponent* object = r.object.get();
        // A skipped band stays in the local list and is destroyed with it. Its objects are still
        // placed: on the page, or in another pasted band that spans their top.
        if (IsSingleBand(object) && PageHasBandOfClass(page, object))
            continue;
        // Clipboard text can come from anywhere: a report or a page never
        // goes inside a page.
        if (dynamic_cast<TfrxReportComponent*>(object) == nullptr || !frxCanPasteOnPage(object, page))
            continue;
        if (auto* picture = dynamic_cast<TfrxPictureView*>(object); picture != nullptr && PictureCache != nullptr)
            PictureCache->GetPicture(picture);

        if (auto* band = dynamic_cast<TfrxBand*>(object)) {
            band->SetParent(page);
            pastedBands.push_back(band);
        } else {
            TfrxComponent* parent = page;
            // The latest band is tried first. The range includes the band's top but not its
            // bottom: with a band at 30 of height 40, an object at 45 goes in with a top of 15,
            // while one at 70 does not belong to it.
            for (auto it = pastedBands.rbegin(); it != pastedBands.rend(); ++it) {
                TfrxBand* band = *it;
                if (band->Top() <= object->Top() && object->Top() < band->Top() + band->Height()) {
                    object->SetTop(object->Top() - band->Top());
                    parent = band;
                    break;
                }
            }
            object->SetParent(parent);
        }
        // The object now hangs under its parent, so the local list must let go of it or it would
        // be destroyed at the end of the paste.
        r.object.release();

        TfrxComponent* existing = nullptr;
        // The preview and the designer look names up in different ways. Any other object found
        // under the name makes the pasted one take a fresh name, and the existing one keeps its
        // own.
        if (!r.name.isEmpty())
            existing = designer_->IsPreviewDesigner() ? report->FindObject(r.name)
                                                      : dynamic_cast<TfrxComponent*>(report->FindComponent(r.name));
        if (r.name.isEmpty() || (existing != nullptr && existing != object))
            object->CreateUniqueName();
        else {
            // A name taken where the lookup does not reach still gives way.
            try {
                object->SetName(r.name);
            } catch (const platform::Exception&) {
                object->CreateUniqueName();
            }
        }
        object->SetGroupIndex(0);
        objects.push_back(object);
        // An object inside a pasted band is left out of the selection; its band stands directly on
        // the page and is selected.
        if (object->Parent() == page)
            selection.push_back(object);
        object->OnPaste();
    }
    // The selection does not stay empty even when every object was skipped. The true returned then
    // says that the text could be read, not that something was placed.
    if (selection.empty())
        selection.push_back(page);
    return true;
}

} // namespace vizadivive

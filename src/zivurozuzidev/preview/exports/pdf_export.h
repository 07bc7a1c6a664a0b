#pragma once

#include "zivurozuzidev/core/engine/export_filter.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

// An image-only PDF 1.3 file: every prepared page is drawn into a bitmap,
// compressed as JPEG and placed as one image that fills its page. The
// objects are numbered and laid out in a fixed order (catalog 1, page tree
// 2, information 3, procedure set 4, resources 5, then page, contents,
// length and image of each page), and the page tree, resources and
// cross-reference table follow the last page.
namespace zivurozuzidev {

class TRMllPDFExport : public TRMExportFilter {
public:
    KELVORA_CLASS(TRMllPDFExport)
    explicit TRMllPDFExport(platform::TComponent* owner);

    // Without a dialog; a page larger than any picture is refused, with a
    // box, before the file is made.
    int ShowModal() override;
    void OnBeginDoc() override;
    void OnExportPage(TRMEndPage* page) override;
    void OnEndDoc() override;

    // Stored with the component; the file is the same whatever they say.
    bool ShowAfterExport() const { return showAfterExport_; }
    void SetShowAfterExport(bool value) { showAfterExport_ = value; }
    bool ShowBackPicture() const { return showBackPicture_; }
    void SetShowBackPicture(bool value) { showBackPicture_ = value; }

    int PageNo() const { return pageNo_; }

private:
    void Write(const QByteArray& bytes);
    // An object: its offset recorded, its body enclosed as a dictionary
    // unless it is a plain value, and closed when complete.
    void WriteObject(int number, const QByteArray& body, bool dictionary, bool complete);
    int NextObject() { return ++objRunNo_; }

    bool showAfterExport_ = true;
    bool showBackPicture_ = true;
    bool begun_ = false;
    int pageNo_ = 0;
    qint64 written_ = 0;
    int objRunNo_ = 5;
    QByteArray pageObjs_;
    QList<int> imageObjects_;
    // Object number → byte offset in the file.
    QMap<int, qint64> xref_;
    // The last page's size in points.
    QByteArray lastMediaBox_;
};

} // namespace zivurozuzidev

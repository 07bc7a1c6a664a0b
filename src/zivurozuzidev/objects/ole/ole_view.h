#pragma once

#include "platform/office/ole_container.h"
#include "zivurozuzidev/core/model/views.h"

#include <memory>

// The OLE object: an embedded document kept in the report as its container
// data and printed by the picture the document keeps of itself, sized by the
// container's size mode. Nothing of a document ever runs: a document whose
// data cannot be understood keeps its bytes, shows the empty mark in the
// designer and only background and frame elsewhere. A dataset's blob field
// can supply the container data per record.
namespace zivurozuzidev {

enum class TRMPrintMethodType : quint8 { rmptMetafile, rmptBitmap };

const platform::TTypeInfo& TypeInfoTRMPrintMethodType();

// Copies the document of source into target; an empty source empties it.
void RMCopyOleObject(platform::TOleContainer& target, const platform::TOleContainer& source);

class TRMOLEView : public TRMReportView {
public:
    KELVORA_CLASS(TRMOLEView)
    TRMOLEView();
    ~TRMOLEView() override;

    platform::TOleContainer* OleContainer() const { return oleContainer_.get(); }
    TRMPrintMethodType PrintType() const { return printType_; }
    void SetPrintType(TRMPrintMethodType value) { printType_ = value; }
    platform::TSizeMode SizeMode() const { return oleContainer_->SizeMode(); }
    void SetSizeMode(platform::TSizeMode value) { oleContainer_->SetSizeMode(value); }
    // Flag-word bit 1: the picture goes to the canvas without a device
    // bitmap in between.
    bool DirectDraw() const { return Flag(1u << 1); }
    void SetDirectDraw(bool value) { SetFlag(1u << 1, value); }

    void LoadFromOle(const platform::TOleContainer& source) { RMCopyOleObject(*oleContainer_, source); }

    QString GetDisplayCaption() const override { return QStringLiteral("[Ole]"); }
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // The bound blob holds the container's stream; a null field or an empty
    // dataset empties the container, and a blob the container cannot read
    // is kept as its data, with no picture.
    void LoadBlobData() override;
    // The editor on a copy of the document; OK copies it back between the
    // designer's BeforeChange and AfterChange, anything else leaves the
    // object as it was.
    void ShowEditor() override;
    bool HasEditor() const override { return true; }

    // Where the document goes inside RealRect for the size mode.
    platform::TRect TargetRect() const;

private:
    void DrawOleObject(platform::TCanvas& canvas);
    void PaintOleObject(platform::TCanvas& canvas, const platform::TRect& target);
    void DrawPlaceholder(platform::TCanvas& canvas);

    std::unique_ptr<platform::TOleContainer> oleContainer_;
    TRMPrintMethodType printType_ = TRMPrintMethodType::rmptMetafile;
};

} // namespace zivurozuzidev

namespace zivurozuzidev {

// Placed on a form, it only links the OLE object into the program.
class TRMOLEObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMOLEObject)
    explicit TRMOLEObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// The palette entry and the script members of the OLE object; undone by
// RMUnregisterOleObject.
void RMRegisterOleObject();
void RMUnregisterOleObject();

} // namespace zivurozuzidev

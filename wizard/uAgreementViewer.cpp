/*
 * Lays out a text box that fills the form above a bottom strip with the button. ShowAgreement
 * builds one viewer per call, sets caption and text, and is held by ShowModal until the window
 * closes; leaving the function then destroys viewer and form together.
 */
#include "wizard/uAgreementViewer.h"

#include "wizard/uAgreementText.h"

namespace {

constexpr int kFormWidth = 800;
constexpr int kFormHeight = 700;
constexpr int kPanelHeight = 41;
constexpr int kButtonWidth = 75;

}  // namespace

TAgreementViewer::TAgreementViewer() : FForm(Ui().CreateForm("fmAgreement")) {
  IForm& form = *FForm;
  form.SetBorderIcons(true, false, true);
  form.SetPosition(TFormPosition::poMainFormCenter);
  // The window's own size: as a client size its frame would push the OK
  // button under a taskbar on a 1080-line screen at 150 %.
  form.SetOuterSize(kFormWidth, kFormHeight);
  form.SetDoubleBuffered(true);

  FMemo = form.CreateMemo(nullptr, "mmText");
  FMemo->SetAlign(TAlign::alClient, TMargins{0, 0, 0, 0});
  FMemo->SetVerticalScrollBarOnly();
  FMemo->SetWordWrap(true);
  FMemo->SetReadOnly(true);
  FMemo->SetDoubleBuffered(true);

  IPanel* panel = form.CreatePanel(nullptr, "pnlBottom");
  panel->SetBounds(TBounds{0, kFormHeight - kPanelHeight, kFormWidth, kPanelHeight});
  panel->SetAlign(TAlign::alBottom, TMargins{0, 0, 0, 0});

  IButton* ok = form.CreateButton(panel, "btOk");
  // Left edge 800 - 5 - 75 = 720 and height 41 - 10 = 31, which leaves 5 above and below.
  ok->SetBounds(TBounds{kFormWidth - 5 - kButtonWidth, 5, kButtonWidth, kPanelHeight - 10});
  // The left margin keeps its default.
  ok->SetAlign(TAlign::alRight, TMargins{TMargins{}.Left, 5, 5, 5});
  ok->SetCaption("OK");
  ok->SetSkinSection("BUTTON");
  // The handler holds this, so the viewer must stay at its address while the form lives; the
  // deleted copy operations see to that.
  ok->OnClick = [this] { OkButtonClick(); };
}

TAgreementViewer::~TAgreementViewer() = default;

void TAgreementViewer::ShowAgreement(const std::string& ACaption, const std::string& AText) {
  TAgreementViewer viewer;
  viewer.FForm->SetCaption(ACaption);
  viewer.FMemo->SetText(AgreementPlainText(AText));
  viewer.FForm->ShowModal();
}

// Only ends the modal loop; the form is not destroyed inside its own button's click.
void TAgreementViewer::OkButtonClick() { FForm->SetModalResult(TModalResult::mrOk); }

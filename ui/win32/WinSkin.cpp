/*
 * Keeps one skin sheet and the list of forms to restyle when it changes. Set replaces the sheet
 * before it calls the forms, so each restyle already reads the new colours.
 */
#include "ui/win32/WinSkin.h"

#include <map>

namespace {

// Forms is keyed by the form's address, which serves only as an identity and is never dereferenced
// here.
struct TState {
  TSkinSheet Sheet;
  std::map<const void*, std::function<void()>> Forms;
};

TState& State() {
  static TState state;
  return state;
}

}  // namespace

void TWinSkin::Set(const std::string& ASheet) {
  State().Sheet = TSkinSheet(ASheet);
  // A copy: a form's restyle may make or destroy forms.
  const auto forms = State().Forms;
  for (const auto& [form, restyle] : forms)
    if (State().Forms.count(form)) restyle();
}

const TSkinSheet& TWinSkin::Sheet() { return State().Sheet; }

namespace {
std::optional<COLORREF> ColourOf(const std::optional<TSkinColour>& AColour) {
  if (!AColour) return std::nullopt;
  return ToColorRef(*AColour);
}
}  // namespace

std::optional<COLORREF> TWinSkin::Background(const TSkinQuery& AQuery) {
  return ColourOf(Sheet().Colour(AQuery, {"background-color", "background"}));
}

std::optional<COLORREF> TWinSkin::Border(const TSkinQuery& AQuery) {
  return ColourOf(Sheet().Colour(AQuery, {"border-color", "border"}));
}

std::optional<COLORREF> TWinSkin::Text(const TSkinQuery& AQuery) { return ColourOf(Sheet().Colour(AQuery, {"color"})); }

void TWinSkin::AddForm(const void* AForm, std::function<void()> ARestyle) {
  // Registering the same form again replaces its callback.
  State().Forms[AForm] = std::move(ARestyle);
}

void TWinSkin::RemoveForm(const void* AForm) { State().Forms.erase(AForm); }

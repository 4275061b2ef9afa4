/*
 * Runs the tablet's guide tab, where the player marks signs on the current survivor and plays
 * sound samples. Build lays out the survivor card and the pages of sign buttons, then applies
 * whatever survivor was already set. A tap on a sign goes through Mark, which changes both the
 * button's tick and the survivor's lists. Page buttons and sign pages share one index, as do the
 * sample buttons, icons and clips. LateUpdate keeps the photo, live or still, and the play icons
 * in step with the current state.
 */
#include "ui/tablet/KT_TabletSymptomsPanel.h"

#include <algorithm>

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/render/ui_texture.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/scroll_list.h"
#include "platform/ui/widgets/ui_image.h"
#include "player/KT_CharacterInteract.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_SymptomButton.h"
#include "ui/tablet/KT_TabletStyle.h"
#include "ui/tablet/KT_UIButton.h"
#include "ui/KT_LocalizedText.h"

namespace KT {
namespace {

using tablet_ui::Box;
using tablet_ui::PlaceTopLeft;
using tablet_ui::Text;

// Canvas units: the survivor card is kLeft wide, so the right side starts at kLeft + kGap = 400.
constexpr float kLeft = 380, kGap = 20, kTopRow = 70, kLegend = 50;
constexpr float kCardH = 150, kCardGap = 14;
constexpr int kColumns = 3;

void Click() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
}

// The number of signs in a category; loops use it as the exclusive upper bound of sign values,
// which start at 0.
int CountOf(SymptomType type) {
  switch (type) {
    case SymptomType::NotInfector: return NotInfectorCount;
    case SymptomType::PossibleInfector: return PossibleInfectorCount;
    case SymptomType::DefiniteInfector: return DefiniteInfectorCount;
  }
  return 0;
}

// "NotInfector.RedSkin" back to its category and value; false for a name that is no sign.
bool ParseSign(const std::string& sign, SymptomType& type, int& index) {
  for (SymptomType t : {SymptomType::NotInfector, SymptomType::PossibleInfector, SymptomType::DefiniteInfector})
    for (int i = 0; i < CountOf(t); ++i)
      if (KT_SymptomButton::SignName(t, i) == sign) {
        // The outputs are written only on a match, so a caller may read them only after true.
        type = t;
        index = i;
        return true;
      }
  return false;
}

}  // namespace

void KT_TabletSymptomsPanel::Page::VisitFields(bg::FieldVisitor& v) {
  v.Field("Title", Title);
  v.Field("Signs", Signs);
}
void KT_TabletSymptomsPanel::Sample::VisitFields(bg::FieldVisitor& v) {
  v.Field("Caption", Caption);
  v.Field("Clip", Clip);
}
// The members of Spec are listed beside Sign, so a picture reads as one flat record.
void KT_TabletSymptomsPanel::Picture::VisitFields(bg::FieldVisitor& v) {
  v.Field("Sign", Sign);
  v.Field("Kind", Spec.kind);
  v.Field("Color", Spec.color);
  v.Field("Marks", Spec.marks);
  v.Field("MarkColor", Spec.markColor);
  v.Field("Level", Spec.level);
}

KT_TabletSymptomsPanel::KT_TabletSymptomsPanel() {
  // Defaults only: the base's VisitFields exposes both this slot and the title key.
  m_TabIndex = 1;
  m_TitleKey = "TABLET_TAB_SYMPTOMS";
}

void KT_TabletSymptomsPanel::VisitFields(bg::FieldVisitor& v) {
  // The base call keeps the tab's slot and title key among the visited fields.
  KT_TabletPartPanel::VisitFields(v);
  v.Field("m_Pages", m_Pages);
  v.Field("m_Samples", m_Samples);
  v.Field("m_Pictures", m_Pictures);
}

// The first entry for a sign wins; a sign without one gets a default spec, so its button is still
// built.
SignPictureSpec KT_TabletSymptomsPanel::PictureOf(const std::string& sign) const {
  for (const Picture& p : m_Pictures)
    if (p.Sign == sign) return p.Spec;
  return {};
}

void KT_TabletSymptomsPanel::Build(bg::RectTransform* page) {
  // Reuses an audio source already on the object and adds one only when there is none.
  m_AudioSource = gameObject()->GetComponent<bg::AudioSource>();
  if (!m_AudioSource) m_AudioSource = gameObject()->AddComponent<bg::AudioSource>();
  // Fully 2D sound: the samples are equally loud wherever the object stands in the scene.
  m_AudioSource->spatialBlend = 0;
  BuildSurvivorCard(page->transform());
  BuildPages(page->transform());
}

void KT_TabletSymptomsPanel::BuildSurvivorCard(bg::Transform* page) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* card = Box(page, "GuideSurvivor", style.cardDark, 20);
  card->raycastTarget = true;
  auto* rect = bg::RectOf(card);
  rect->SetAnchors({0, 0}, {0, 1});
  rect->SetPivot({0, 0.5f});
  rect->SetSizeDelta({kLeft, 0});

  auto* photo = Box(card->transform(), "GuidePhoto", glm::vec4(1), 14);
  PlaceTopLeft(bg::RectOf(photo), {24, 24}, {332, 332});
  m_VideoObj = photo;
  // The cover has the same rectangle as the photo; SetSurvivor shows exactly one of the two.
  auto* cover = Box(card->transform(), "GuidePhotoCover", style.screen, 14);
  PlaceTopLeft(bg::RectOf(cover), {24, 24}, {332, 332});
  auto* coverText = KT_LocalizedText::Bind(Text(cover->transform(), "Caption", "", 26,
                         bg::TextAlign::MiddleCenter, style.textDim, false, true), "TABLET_NO_SURVIVOR");
  bg::RectOf(coverText)->Stretch(24);
  m_PhotoMask = cover->gameObject();

  m_FullNameTxt = Text(card->transform(), "GuideName", "", 30, bg::TextAlign::MiddleCenter, style.text, true);
  PlaceTopLeft(bg::RectOf(m_FullNameTxt.get()), {24, 368}, {332, 48});

  auto* samples = KT_LocalizedText::Bind(Text(card->transform(), "GuideSamplesTitle", "", 24,
                       bg::TextAlign::MiddleLeft, style.textDim, true), "GUIDE_SAMPLES");
  PlaceTopLeft(bg::RectOf(samples), {24, 428}, {332, 40});
  // At most six samples get a button. With a step of 62, the sixth starts at 474 + 5 * 62 = 784
  // and ends at 838.
  const int count = std::min<int>(static_cast<int>(m_Samples.size()), 6);
  for (int i = 0; i < count; ++i) {
    auto* face = Box(card->transform(), "GuideSample" + std::to_string(i), style.screen, 12);
    face->raycastTarget = true;
    PlaceTopLeft(bg::RectOf(face), {24, 474 + i * 62.0f}, {332, 54});
    auto* button = face->gameObject()->AddComponent<bg::Button>();
    button->targetGraphic = face;
    auto* icon = Text(face->transform(), "Icon", "\u25B6", 24, bg::TextAlign::MiddleCenter, style.accent, true);
    bg::RectOf(icon)->Place({0, 0.5f}, {44, 44}, {8, 0}, glm::vec2(0, 0.5f));
    auto* caption = KT_LocalizedText::Bind(Text(face->transform(), "Caption", "", 24,
                         bg::TextAlign::MiddleLeft, style.text), m_Samples[i].Caption);
    tablet_ui::Inset(bg::RectOf(caption), 60, 4, 12, 4);
    // The index is captured by value because the loop variable is gone by the time of a tap.
    button->AddListener([this, i] {
      Click();
      PlaySample(i);
    });
    // These three lists grow together, so a single index finds a sample's button, icon and clip.
    // Skipping an entry in one would make a button play the wrong clip.
    m_PlayerSoundBtn.push_back(button);
    m_SoundIcons.push_back(icon);
    m_Clips.push_back(bg::Assets::Get<bg::AudioClip>(m_Samples[i].Clip));
  }
}

void KT_TabletSymptomsPanel::BuildPages(bg::Transform* page) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  // Without authored pages, one page per category; a sign no page holds goes on the last page,
  // so every sign can always be marked.
  std::vector<Page> pages = m_Pages;
  if (pages.empty())
    for (SymptomType t : {SymptomType::NotInfector, SymptomType::PossibleInfector, SymptomType::DefiniteInfector}) {
      Page p{KT_SymptomButton::CategoryKey(t), {}};
      for (int i = 0; i < CountOf(t); ++i) p.Signs.push_back(KT_SymptomButton::SignName(t, i));
      pages.push_back(p);
    }
  // Checks every sign of every category against the page lists. The pages cannot be empty here,
  // since the defaults above have filled them, so taking the last page is valid.
  for (SymptomType t : {SymptomType::NotInfector, SymptomType::PossibleInfector, SymptomType::DefiniteInfector})
    for (int i = 0; i < CountOf(t); ++i) {
      const std::string name = KT_SymptomButton::SignName(t, i);
      const bool placed = std::any_of(pages.begin(), pages.end(), [&](const Page& p) {
        return std::find(p.Signs.begin(), p.Signs.end(), name) != p.Signs.end();
      });
      if (!placed) {
        bg::log::Warn("Symptom guide: %s is on no page; it goes on the last one", name.c_str());
        pages.back().Signs.push_back(name);
      }
    }

  auto* right = bg::GameObject::Create("GuideRight", page);
  auto* rightRect = bg::RectOf(right->AddComponent<bg::RectTransform>());
  tablet_ui::Inset(rightRect, kLeft + kGap, 0, 0, 0);

  const int pageCount = static_cast<int>(pages.size());
  const float width = 1808 - kLeft - kGap;
  // Page buttons share the width left after 12-unit gaps: three pages give (1408 - 24) / 3, about
  // 461 each. The max avoids a division by zero.
  const float buttonW = (width - (pageCount - 1) * 12.0f) / std::max(pageCount, 1);
  for (int i = 0; i < pageCount; ++i) {
    // The index given to the button is its page's place in m_Symptonms; SetCurrentTopButton relies
    // on that to show the right page.
    KT_UIButton* top = KT_LocalizedText::BindCaption(
        KT_UIButton::Create(right->transform(), "GuidePage" + std::to_string(i), "", i), pages[i].Title);
    PlaceTopLeft(bg::RectOf(top), {i * (buttonW + 12), 0}, {buttonW, kTopRow});
    top->m_NormalCol = style.text;
    top->m_SelectCol = style.accent;
    top->AddListener([this, top] {
      Click();
      SetCurrentTopButton(top);
    });
    m_TopButtons.push_back(top);
  }

  // The pages sit in one group that is locked (and covered) while nobody is at the check.
  auto* signs = bg::GameObject::Create("GuideSigns", right->transform());
  auto* signsRect = bg::RectOf(signs->AddComponent<bg::RectTransform>());
  tablet_ui::Inset(signsRect, 0, kTopRow + 16, 0, kLegend + 12);
  m_SignsGroup = signs->AddComponent<bg::VisibilityGroup>();

  // Three columns leave (1408 - 28) / 3 = 460 per card.
  const float cardW = (width - (kColumns - 1) * kCardGap) / kColumns;
  for (int p = 0; p < pageCount; ++p) {
    auto* view = Box(signs->transform(), "GuideSignPage" + std::to_string(p), glm::vec4(0));
    view->raycastTarget = true;  // the list is dragged anywhere over it
    bg::RectOf(view)->Stretch();
    // Each page has a group of its own, so pages switch separately while m_SignsGroup locks them
    // all together.
    auto* group = view->gameObject()->AddComponent<bg::VisibilityGroup>();
    auto* list = view->gameObject()->AddComponent<bg::ScrollList>();
    auto* content = bg::GameObject::Create("Content", view->transform());
    auto* contentRect = bg::RectOf(content->AddComponent<bg::RectTransform>());
    // Rounds up so a part-filled row counts: 7 signs give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(pages[p].Signs.size()) + kColumns - 1) / kColumns;
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    // The last row needs no gap below it, so three rows are 3 * 164 - 14 = 478 high.
    contentRect->SetSizeDelta({0, rows * (kCardH + kCardGap) - kCardGap});
    list->content = contentRect;
    int slot = 0;
    for (const std::string& sign : pages[p].Signs) {
      SymptomType type;
      int index;
      // An unknown name is logged and skipped; type and index hold no value until this call
      // succeeds.
      if (!ParseSign(sign, type, index)) {
        bg::log::Warn("Symptom guide: \"%s\" is not a sign", sign.c_str());
        continue;
      }
      // A sign listed twice stays where it was first placed. The slot does not advance, so no hole
      // is left in the grid. FindButton and PageOf count on this single button.
      if (FindButton(type, index)) continue;  // one button per sign
      const std::string key = KT_SymptomButton::SignKey(type, index);
      KT_SymptomButton* b = KT_SymptomButton::Create(content->transform(), type, index, KT_GameHelper::GetLocalizedText(key),
                                                     KT_GameHelper::GetLocalizedText(key + "_DESC"),
                                                     DrawSignPicture(PictureOf(sign)));
      // Slots fill row by row: slot 4 is column 1, row 1, which puts it at x = 474, y = 164.
      PlaceTopLeft(bg::RectOf(b), {(slot % kColumns) * (cardW + kCardGap), (slot / kColumns) * (kCardH + kCardGap)},
                   {cardW, kCardH});
      // The sign's name and description follow the language.
      for (const auto& [part, partKey] : {std::pair<const char*, std::string>{"Title", key}, {"Text", key + "_DESC"}})
        if (bg::Transform* t = b->transform()->Find(part))
          KT_LocalizedText::Bind(t->gameObject()->GetComponent<bg::Label>(), partKey);
      b->AddListener([this, b] { Mark(b); });
      m_SymptonmButtons.push_back(b);
      ++slot;
    }
    m_Symptonms.push_back(group);
    // Pages start hidden; the first SetActive(true) picks one through SetCurrentTopButton.
    group->Hide();
  }

  auto* mask = Box(signs->transform(), "GuideCover", glm::vec4(style.screen.r, style.screen.g, style.screen.b, 0.72f), 16);
  mask->raycastTarget = true;  // a mark needs a survivor: taps stop here
  bg::RectOf(mask)->Stretch();
  auto* maskText = KT_LocalizedText::Bind(Text(mask->transform(), "Caption", "", 34,
                        bg::TextAlign::MiddleCenter, style.text, true), "TABLET_NO_SURVIVOR");
  bg::RectOf(maskText)->Stretch(40);
  m_MaskObj = mask->gameObject();

  // The legend says what the badges and the tick box mean, in words as well as shapes.
  auto* legend = bg::GameObject::Create("GuideLegend", right->transform());
  auto* legendRect = bg::RectOf(legend->AddComponent<bg::RectTransform>());
  legendRect->SetAnchors({0, 0}, {1, 0});
  legendRect->SetPivot({0.5f, 0});
  legendRect->SetSizeDelta({0, kLegend});
  const SymptomType types[] = {SymptomType::NotInfector, SymptomType::PossibleInfector, SymptomType::DefiniteInfector};
  // Four slots of 352: three for the categories and the last, at x = 1056, for the tick.
  const float slotW = width / 4;
  for (int i = 0; i < 3; ++i) {
    auto* badge = Text(legend->transform(), "Badge" + std::to_string(i), KT_SymptomButton::Badge(types[i]), 30,
                       bg::TextAlign::MiddleCenter, style.Category(types[i]), true);
    PlaceTopLeft(bg::RectOf(badge), {i * slotW, 4}, {40, 42});
    auto* caption = KT_LocalizedText::Bind(Text(legend->transform(), "Caption" + std::to_string(i), "", 24,
                         bg::TextAlign::MiddleLeft, style.text), KT_SymptomButton::CategoryKey(types[i]));
    PlaceTopLeft(bg::RectOf(caption), {i * slotW + 46, 4}, {slotW - 56, 42});
  }
  auto* tick = Text(legend->transform(), "BadgeTick", "\u2714", 28, bg::TextAlign::MiddleCenter, style.text, true);
  PlaceTopLeft(bg::RectOf(tick), {3 * slotW, 4}, {40, 42});
  auto* tickText = KT_LocalizedText::Bind(Text(legend->transform(), "CaptionTick", "", 24,
                        bg::TextAlign::MiddleLeft, style.text), "GUIDE_LEGEND_MARKED");
  PlaceTopLeft(bg::RectOf(tickText), {3 * slotW + 46, 4}, {slotW - 56, 42});

  // SetSurvivor may have run before the widgets existed and then only stored the survivor, so it
  // is applied again now. With none stored, this call puts up the covers and locks the signs.
  SetSurvivor(m_CurrentSurvivor.get());
}

KT_SymptomButton* KT_TabletSymptomsPanel::FindButton(SymptomType symptomType, int index) const {
  for (const auto& b : m_SymptonmButtons)
    if (b && b->Type() == symptomType && b->Index() == index) return b.get();
  return nullptr;
}

// Finds the page by walking up from the button to a page's object. The result also indexes
// m_TopButtons, since both lists are filled in page order; -1 means the sign has no button.
int KT_TabletSymptomsPanel::PageOf(SymptomType symptomType, int index) const {
  KT_SymptomButton* b = FindButton(symptomType, index);
  if (!b) return -1;
  for (int p = 0; p < static_cast<int>(m_Symptonms.size()); ++p)
    if (b->transform()->IsChildOf(m_Symptonms[p]->transform())) return p;
  return -1;
}

void KT_TabletSymptomsPanel::SetActive(bool isActive) {
  KT_TabletPartPanel::SetActive(isActive);
  // Must follow the base call, because the live picture depends on IsActive, which reads the
  // visibility just set.
  UpdateLivePicture();
  // Only the first showing picks a page; afterwards the tab reopens on the page the player left.
  if (isActive && !m_FirstShown && !m_TopButtons.empty()) {
    m_FirstShown = true;
    SetCurrentTopButton(m_TopButtons.front().get());
  }
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  DayManager* day = DayManager::Instance();
  // On day 1 at step 4 the guide leads the player to the RedSkin sign; marking it moves the day on
  // in Mark.
  if (isActive && day && day->Day() == 1 && day->DayStep() == 4) {
    const int value = static_cast<int>(NotInfector::RedSkin);
    if (KT_SymptomButton* red = FindButton(SymptomType::NotInfector, value)) {
      // Show the page that holds it, then ring it.
      const int p = PageOf(SymptomType::NotInfector, value);
      if (p >= 0 && p < static_cast<int>(m_TopButtons.size())) SetCurrentTopButton(m_TopButtons[p].get());
      // Reopening the tab drops a hint still waiting, so two never run at once.
      m_HintTimer.Cancel();
      bg::Ref<KT_SymptomButton> ref(red);
      // Everything is checked again when the delay ends: a button that is gone or already marked
      // by then gets no ring.
      m_HintTimer = KT_GameHelper::DelayEvent(0.05f, [ref, tablet] {
        if (ref && tablet && !ref->IsSelect()) tablet->Hint(bg::RectOf(ref.get()), 200);
      }, this);
    }
  }
}

void KT_TabletSymptomsPanel::SetSurvivor(KT_Survivor* survivor) {
  m_CurrentSurvivor = survivor;
  // Before Build there are no widgets; the survivor stored above is enough, as Build calls this
  // again.
  if (!m_FullNameTxt) return;
  const bool has = survivor != nullptr;
  if (has) {
    // The still is kept apart from the shown texture so that UpdateLivePicture can return to it
    // when the camera rests.
    m_StillPhoto = tablet_ui::PhotoTexture(survivor->GetHeadPhoto());
    m_VideoObj->texture = m_StillPhoto;
    m_FullNameTxt->SetText(survivor->GetFullName());
  } else {
    m_StillPhoto = nullptr;
    m_VideoObj->texture = nullptr;
    m_FullNameTxt->SetText("");
    // Clears the ticks only; removing signs from a survivor is left to Mark.
    for (const auto& b : m_SymptonmButtons)
      if (b && b->IsSelect()) b->Deselect();
  }
  m_VideoObj->gameObject()->SetActive(has);
  m_PhotoMask->SetActive(!has);
  m_MaskObj->SetActive(!has);
  // Locks the sign buttons as well as covering them while nobody is on the tablet.
  m_SignsGroup->SetInteractable(has);
  // Runs last because it may replace the still with the live picture, or put the previous
  // survivor's camera to rest.
  UpdateLivePicture();
}

// Ticks the button without adding the sign to the survivor, unlike Mark. A sign that has no button
// is ignored.
void KT_TabletSymptomsPanel::SelectButton(SymptomType symptomType, int index) {
  if (KT_SymptomButton* b = FindButton(symptomType, index)) b->Select();
}

// Shows or hides one page by its index; an index out of range does nothing.
void KT_TabletSymptomsPanel::SetSymptom(int index, bool isActive) {
  if (index >= 0 && index < static_cast<int>(m_Symptonms.size())) m_Symptonms[index]->SetVisible(isActive);
}

void KT_TabletSymptomsPanel::SetCurrentTopButton(KT_UIButton* button) {
  // Tapping the current page's button again keeps that page open rather than closing it.
  if (m_CurrentTopButton.get() == button) return;
  // The old page is hidden before the new one shows, so only one is visible. A null button leaves
  // none showing.
  if (KT_UIButton* old = m_CurrentTopButton.get()) {
    old->Deselect();
    SetSymptom(old->Index(), false);
  }
  m_CurrentTopButton = button;
  if (button) {
    button->Select();
    SetSymptom(button->Index(), true);
  }
}

// Toggles one sign for the current survivor. The button's tick decides the direction: ticked means
// remove, otherwise add. Without a survivor only the click is heard.
void KT_TabletSymptomsPanel::Mark(KT_SymptomButton* button) {
  Click();
  KT_Survivor* s = m_CurrentSurvivor.get();
  if (!s) return;
  const int v = button->Index();
  if (button->IsSelect()) {
    button->Deselect();
    switch (button->Type()) {
      case SymptomType::NotInfector: s->RemoveNotInfector(static_cast<NotInfector>(v)); break;
      case SymptomType::PossibleInfector: s->RemovePossibleInfector(static_cast<PossibleInfector>(v)); break;
      case SymptomType::DefiniteInfector: s->RemoveDefiniteInfector(static_cast<DefiniteInfector>(v)); break;
    }
    // Unmarking ends here, so it can never advance the first day's guide below.
    return;
  }
  DayManager* day = DayManager::Instance();
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  // The guide waits for exactly this sign. Marking it sets step 5, so the branch does not run
  // again for that step, and opens tab 0, the inspection tab, for the decision.
  if (day && day->Day() == 1 && day->DayStep() == 4 && button->Type() == SymptomType::NotInfector &&
      v == static_cast<int>(NotInfector::RedSkin)) {
    // Clears the ring only if it is on this button, leaving a hint on something else alone.
    if (tablet && tablet->HintTarget() == bg::RectOf(button)) tablet->ClearHint();
    day->SetDayStep(5);
    if (tablet) tablet->SetButtonInteractable(0, true);
  }
  button->Select();
  // The category picks the survivor's list, and the button's index is cast back to that category's
  // enum value.
  switch (button->Type()) {
    case SymptomType::NotInfector: s->AddNotInfector(static_cast<NotInfector>(v)); break;
    case SymptomType::PossibleInfector: s->AddPossibleInfector(static_cast<PossibleInfector>(v)); break;
    case SymptomType::DefiniteInfector: s->AddDefiniteInfector(static_cast<DefiniteInfector>(v)); break;
  }
}

bool KT_TabletSymptomsPanel::SamplePlaying() const { return m_AudioSource && m_AudioSource->isPlaying(); }

// One audio source serves all samples, so starting one stops another: tapping sample 2 while
// sample 0 plays switches to 2, and tapping 2 again stops it.
void KT_TabletSymptomsPanel::PlaySample(int index) {
  if (!m_AudioSource || index < 0 || index >= static_cast<int>(m_Clips.size())) return;
  if (m_AudioSource->isPlaying()) {
    m_AudioSource->Stop();
    if (playingClip == index) return;  // a second tap stops the sample
  }
  m_AudioSource->SetClip(m_Clips[index]);
  m_AudioSource->loop = false;
  m_AudioSource->Play();
  // Keeps its value after the clip ends, so it says what is playing only together with
  // SamplePlaying.
  playingClip = index;
}

// Compares the texture actually shown, so a live picture that exists but is not on display gives
// false.
bool KT_TabletSymptomsPanel::ShowsLivePicture() const {
  return m_VideoObj && m_LivePicture && m_VideoObj->texture == m_LivePicture;
}

// While the open tablet shows the guide with a survivor on it, the survivor's papers camera draws
// into its own target every frame and the picture shows that target; at every other time the
// camera rests and the picture is the still photo. Where nothing draws (headless), the still stays.
void KT_TabletSymptomsPanel::UpdateLivePicture() {
  if (!m_VideoObj) return;
  const KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
  KT_Survivor* survivor = m_CurrentSurvivor.get();
  // All four must hold: a tablet, open, this tab showing, and a survivor. If one fails, the wanted
  // camera is null and the code below puts the old one to rest.
  bg::Camera* want = tablet && tablet->IsOpen() && IsActive() && survivor ? survivor->PhotoCamera() : nullptr;
  // Without a target there is nothing to show, so the camera is treated as absent.
  if (want && !want->targetTexture) want = nullptr;
  // A camera gone with its survivor took its target with it: never draw a texture that is gone.
  if (!m_LiveCamera) m_LivePicture = nullptr;
  // Runs only when the wanted camera changes, so KT_CharacterInteract hears of a switch once and
  // not every frame.
  if (m_LiveCamera.get() != want) {
    if (bg::Camera* old = m_LiveCamera.get()) old->gameObject()->SetActive(false);
    m_LiveCamera = want;
    m_LivePicture = nullptr;
    // Forgetting the id forces a new wrapper for the next camera, even if its texture has the same
    // number.
    m_LiveTextureId = 0;
    if (want) want->gameObject()->SetActive(true);
    if (KT_CharacterInteract* interact = KT_CharacterInteract::StoredInstance()) interact->SetCheckCamera(want != nullptr);
  }
  // The survivor puts its camera away after each photo; while the guide watches, it stays on.
  if (want && !want->gameObject()->activeSelf()) want->gameObject()->SetActive(true);
  // An id of 0 means the target has no GPU texture, as when nothing draws, and leads to the still
  // photo below.
  const unsigned id = want && want->targetTexture->color ? want->targetTexture->color->gpu.id : 0;
  // The wrapper is made again only when the texture id changes; otherwise each frame would create
  // a new one.
  if (id && id != m_LiveTextureId) {
    m_LiveTextureId = id;
    m_LivePicture = bg::UiTexture::FromGL(id, want->targetTexture->width, want->targetTexture->height, true);
  }
  // Set on every call, so the picture falls back to the still as soon as the live texture is
  // unavailable.
  m_VideoObj->texture = id && m_LivePicture ? m_LivePicture : m_StillPhoto;
}

// Polls each frame because the tablet can close, the camera can be switched off and a sample can
// run out without this tab being called.
void KT_TabletSymptomsPanel::LateUpdate() {
  UpdateLivePicture();
  const bool playing = SamplePlaying();
  // Only the sample now playing shows the stop square; the others, or all of them in silence, show
  // the play triangle.
  for (int i = 0; i < static_cast<int>(m_SoundIcons.size()); ++i)
    if (m_SoundIcons[i]) m_SoundIcons[i]->SetText(playing && playingClip == i ? "\u25A0" : "\u25B6");
}

BG_REGISTER_COMPONENT(KT_TabletSymptomsPanel);

}  // namespace KT

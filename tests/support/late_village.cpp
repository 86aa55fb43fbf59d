/*
 * Builds a busy village scene from plain engine parts: coloured mesh shapes, particle emitters
 * with lights, world texts and a canvas of UI rectangles. BuildLateVillage does the work in one
 * pass and returns pointers to the objects a caller may want to reach; Part, UiRect and Label make
 * the single pieces. Everything is placed by loop index, with no random numbers, so the same
 * counts give the same layout. After the build only the dragons are moved by code here: each
 * carries a Circler, which recomputes its place and wing angles every frame.
 */
#include "support/late_village.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/fx/particle_emitter.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"

namespace Pelmora::Testing {

using namespace Pelmora::Platform;
using Shape = MeshRenderer::Shape;

namespace {

// Flies its object round a circle about the origin and beats the wings (its first two
// children) about their roots.
class Circler : public Component {
 public:
  float radius = 10;   // world units
  float speed = 6;     // world units per second
  float angle = 0;     // radians, where it is now
  float height = 4;    // world units
  float beatRate = 3;  // wing beats per second

 protected:
  void Update() override {
    // Dividing by the radius turns speed along the circle into radians, so wide and narrow circles
    // are flown equally fast: at speed 6 a radius of 8 gives 0.75 radians a second, a radius of 23
    // about 0.26. The radius must not be zero.
    angle += speed / radius * Time::deltaTime();
    Vector3 p{radius * std::cos(angle), height, radius * std::sin(angle)};
    // The derivative of the position by the angle, so the nose follows the path: at angle 0 the
    // object is at (radius, height, 0) and faces +z.
    Vector3 ahead{-std::sin(angle), 0, std::cos(angle)};
    transform()->SetPositionAndRotation(p, Quaternion::LookRotation(ahead));
    // A sine of up to 35 degrees either way; 6.2831853 turns beats into radians. It reads the
    // global clock and not `angle`, so objects with the same beatRate flap in step.
    float flap = 35.0f * std::sin(static_cast<float>(Time::time()) * beatRate * 6.2831853f);
    // The childCount test lets an object with fewer than two children circle without wings.
    for (int i = 0; i < 2 && i < transform()->childCount(); ++i) {
      Transform* wing = transform()->GetChild(i);
      // Opposite signs mirror the wings: when child 0 is at 35 degrees, child 1 is at -35.
      wing->setLocalRotation(Quaternion::Euler(0, 0, i == 0 ? flap : -flap));
    }
  }
};

// Makes one coloured shape. `pos` and `scale` are local to `parent`, so a part follows its
// parent's size and motion; a null parent makes a root object, as for the ground.
GameObject* Part(Scene& scene, const char* name, Transform* parent, Shape shape, Color color, Vector3 pos,
                 Vector3 scale) {
  GameObject* o = scene.CreateGameObject(name, parent);
  auto* mr = o->AddComponent<MeshRenderer>();
  mr->shape = shape;
  mr->color = color;
  o->transform()->setLocalPosition(pos);
  o->transform()->setLocalScale(scale);
  return o;
}

// Sets both anchors to the same point, given as fractions of the parent, and `pos` is the offset
// from it: the money panel hangs from {0.5, 1} with y -80, the buttons stand on {0.5, 0} with y
// 110.
GameObject* UiRect(Scene& scene, const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
  GameObject* o = scene.CreateGameObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return o;
}

void Label(Scene& scene, Transform* parent, const char* text, float size, Vector2 pos, Vector2 box) {
  GameObject* o = UiRect(scene, "Label", parent, {0.5f, 0.5f}, pos, box);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = Color::white();
}

}  // namespace

// The modulo makes tiers wrap round: 1 gives index 0, 5 gives 4, 6 gives 0 again, and 0 gives 4.
// The index stays in range for tiers from -4 up.
Color TierColor(int tier) {
  static const Color colors[5] = {{0.2f, 0.7f, 0.3f, 1},
                                  {0.2f, 0.45f, 0.9f, 1},
                                  {0.6f, 0.3f, 0.85f, 1},
                                  {0.95f, 0.75f, 0.15f, 1},
                                  {0.9f, 0.15f, 0.1f, 1}};
  return colors[(tier - 1 + 5) % 5];
}

// Counts of zero are fine: that loop is skipped and its list stays empty. Both lists keep creation
// order.
LateVillage BuildLateVillage(Scene& scene, int dragons, int fires) {
  LateVillage v;
  GameObject* cam = scene.CreateGameObject("Camera");
  cam->AddComponent<Camera>()->fieldOfView = 55;
  cam->transform()->setPosition({0, 30, -38});
  cam->transform()->setRotation(Quaternion::Euler(38, 0, 0));

  Part(scene, "Ground", nullptr, Shape::Plane, {0.45f, 0.62f, 0.3f, 1}, {0, 0, 0}, {90, 1, 90});
  // Houses in rings, trees between them.
  for (int i = 0; i < 36; ++i) {
    // A step of 0.5236 radians is 30 degrees, so twelve houses fill a ring. The outer two rings
    // are turned by half a step more, which sets them off against the inner one.
    float a = static_cast<float>(i) * 0.5236f + (i >= 12 ? 0.26f : 0.0f);
    // The integer division i / 12 picks the ring: radii 12, 20 and 28.
    float r = 12.0f + 8.0f * static_cast<float>(i / 12);
    GameObject* house = scene.CreateGameObject("House");
    house->transform()->setPosition({r * std::cos(a), 0, r * std::sin(a)});
    Part(scene, "Walls", house->transform(), Shape::Box, {0.85f, 0.8f, 0.7f, 1}, {0, 1, 0}, {2.4f, 2, 2.4f});
    Part(scene, "Roof", house->transform(), Shape::Cone, {0.6f, 0.25f, 0.2f, 1}, {0, 2.75f, 0}, {3.2f, 1.5f, 3.2f});
    GameObject* tree = scene.CreateGameObject("Tree");
    tree->transform()->setPosition({(r + 4) * std::cos(a + 0.2f), 0, (r + 4) * std::sin(a + 0.2f)});
    Part(scene, "Trunk", tree->transform(), Shape::Cylinder, {0.45f, 0.3f, 0.15f, 1}, {0, 0.75f, 0},
         {0.4f, 1.5f, 0.4f});
    Part(scene, "Crown", tree->transform(), Shape::Sphere, {0.2f, 0.5f, 0.2f, 1}, {0, 2.2f, 0}, {1.8f, 1.8f, 1.8f});
  }
  for (int i = 0; i < dragons; ++i) {
    // Tiers repeat every 5 dragons, radii every 4 and heights every 3, so a combination of the
    // three comes back only after 60 dragons.
    int tier = 1 + i % 5;
    float size = 0.8f + 0.15f * static_cast<float>(tier);
    Color c = TierColor(tier);
    char name[16];
    std::snprintf(name, sizeof name, "Dragon %d", tier);
    GameObject* d = scene.CreateGameObject(name);
    auto* fly = d->AddComponent<Circler>();
    fly->radius = 8.0f + 5.0f * static_cast<float>(i % 4);
    // About 137.5 degrees from one dragon to the next, which spreads those that share a radius
    // round the circle.
    fly->angle = static_cast<float>(i) * 2.39996f;
    fly->height = 4.0f + 0.5f * static_cast<float>(i % 3);
    Transform* t = d->transform();
    t->setLocalScale({size, size, size});
    // Wings first: the circler beats children 0 and 1.
    GameObject* left = scene.CreateGameObject("Wing L", t);
    // The wing object is an empty pivot at the shoulder and the membrane sits to one side of it,
    // so turning the pivot swings the membrane up and down.
    left->transform()->setLocalPosition({-0.3f, 0.2f, 0});
    Part(scene, "Membrane", left->transform(), Shape::Box, c, {-0.6f, 0, 0}, {1.2f, 0.06f, 0.7f});
    GameObject* right = scene.CreateGameObject("Wing R", t);
    right->transform()->setLocalPosition({0.3f, 0.2f, 0});
    Part(scene, "Membrane", right->transform(), Shape::Box, c, {0.6f, 0, 0}, {1.2f, 0.06f, 0.7f});
    Part(scene, "Body", t, Shape::Sphere, c, {0, 0, 0}, {0.8f, 0.7f, 1.4f});
    Part(scene, "Head", t, Shape::Sphere, c, {0, 0.3f, 0.85f}, {0.45f, 0.45f, 0.55f});
    GameObject* tail = Part(scene, "Tail", t, Shape::Cone, c, {0, 0, -1.1f}, {0.3f, 0.9f, 0.3f});
    // Part sets no rotation, so the cone is laid backwards here.
    tail->transform()->setLocalRotation(Quaternion::Euler(-90, 0, 0));
    v.dragons.push_back(d);
  }
  for (int i = 0; i < fires; ++i) {
    float a = static_cast<float>(i) * 0.5236f;
    // Same rings as the houses but without the half step: the first twelve fires burn over the
    // inner houses, the next twelve beside those of the second ring. From index 36 on, the places
    // repeat.
    float r = 12.0f + 8.0f * static_cast<float>((i / 12) % 3);
    GameObject* f = scene.CreateGameObject("Fire");
    f->transform()->setPosition({r * std::cos(a), 3.2f, r * std::sin(a)});
    auto* e = f->AddComponent<ParticleEmitter>();
    e->rateOverTime = 40;
    e->startSize = 0.9f;
    e->startSpeed = 1.5f;
    e->Play();
    auto* light = f->AddComponent<Light>();
    light->color = {1, 0.5f, 0.15f, 1};
    light->intensity = 1.5f;
    light->range = 8;
    v.fires.push_back(f);
  }
  for (int i = 0; i < 12; ++i) {
    GameObject* a = scene.CreateGameObject("Announcer");
    a->transform()->setPosition({-10.0f + 2.0f * static_cast<float>(i), 7, static_cast<float>(i % 3) * 4.0f});
    auto* wt = a->AddComponent<WorldText>();
    char amount[16];
    std::snprintf(amount, sizeof amount, "+$%d", 120 * (i + 1));
    wt->text = amount;
    wt->color = TierColor(1 + i % 5);
  }

  GameObject* canvas = scene.CreateGameObject("HUD");
  canvas->AddComponent<Canvas>();
  v.money = UiRect(scene, "Money", canvas->transform(), {0.5f, 1}, {0, -80}, {420, 100});
  v.money->AddComponent<Image>()->color = {0.1f, 0.1f, 0.35f, 0.9f};
  v.money->AddComponent<Text>()->text = "$12.5M";
  v.money->GetComponent<Text>()->color = Color::white();
  v.money->GetComponent<Text>()->fontSize = 56;
  const char* names[4] = {"Dragon", "Income", "Arena", "Merge"};
  const char* icons[4] = {"dragon", "income", "arena", "merge"};
  for (int i = 0; i < 4; ++i) {
    // Centres at -270, -90, 90 and 270: with a width of 160 a gap of 20 stays between neighbours.
    GameObject* b = UiRect(scene, names[i], canvas->transform(), {0.5f, 0},
                           {-270.0f + 180.0f * static_cast<float>(i), 110}, {160, 190});
    // Button 2, Arena, is grey and not interactable, so the HUD shows the disabled look too.
    b->AddComponent<Image>()->color = i == 2 ? Color{0.5f, 0.5f, 0.5f, 1} : Color{0.95f, 0.6f, 0.1f, 1};
    b->AddComponent<Button>()->interactable = i != 2;
    GameObject* icon = UiRect(scene, "Icon", b->transform(), {0.5f, 0.5f}, {0, 30}, {90, 90});
    auto* img = icon->AddComponent<Image>();
    img->sprite = icons[i];
    img->color = Color::white();
    Label(scene, b->transform(), names[i], 28, {0, -35}, {150, 36});
    GameObject* price = UiRect(scene, "Price", b->transform(), {0.5f, 0.5f}, {0, -70}, {150, 34});
    price->AddComponent<Text>()->text = "1.5K";
    price->GetComponent<Text>()->fontSize = 26;
    price->GetComponent<Text>()->color = Color{1, 0.95f, 0.6f, 1};
  }
  GameObject* boost = UiRect(scene, "Boost", canvas->transform(), {1, 0.5f}, {-90, -200}, {130, 130});
  auto* boostImage = boost->AddComponent<Image>();
  boostImage->sprite = "circle";
  boostImage->color = {0.9f, 0.2f, 0.5f, 1};
  boost->AddComponent<Button>();
  GameObject* boostIcon = UiRect(scene, "Icon", boost->transform(), {0.5f, 0.5f}, {0, 0}, {70, 70});
  boostIcon->AddComponent<Image>()->sprite = "boost";
  return v;
}

}  // namespace Pelmora::Testing

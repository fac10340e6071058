// IScene::handleMessage: the "DATA" vocabulary.
#include "bus.h"
#include "viewer/scene.h"

int IScene::handleMessage() { return 0; }

int IScene::ReadVector(CVector& vector) {
  float v[3];
  if (!bus || bus->readBytes(&v[0], 4) != 0) return 0;
  for (int i = 1; i < 3; ++i)
    if (bus->readBytes(&v[i], 4) != 0) v[i] = 0.0f;
  vector = CVector(v[0], v[1], v[2]);
  return 1;
}

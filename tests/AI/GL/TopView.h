// The view the AI's GL drawing tests look through: straight down on the
// origin from 5 units up, +z at the top of the 800 x 600 window.
#pragma once

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"

namespace halvo::test {

inline void lookDownOnOrigin()
{
    using namespace tovi::kov2;
    RefPtr<rend::RenderView> view(new rend::RenderView());
    view->setViewport(0, 0, 800, 600);
    view->setAspect(0.75f);
    view->setNear(0.5f);
    view->setFar(100.0f);
    Mat4 camera = Mat4::identity();
    camera.setRow(0, Vec3(1, 0, 0));
    camera.setRow(1, Vec3(0, 0, 1));
    camera.setRow(2, Vec3(0, -1, 0));
    camera.setRow(3, Vec3(0, 5, 0));
    view->setCameraMatrix(camera);
    rend::States::applyViewMatrix(*view->getViewMatrix());
    rend::States::applyProjectionMatrix(*view->getProjectionMatrix());
}

} // namespace halvo::test

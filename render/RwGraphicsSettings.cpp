/*
 * Loads and saves the view settings and hands them to the primary camera. Reading applies them at
 * once; without a primary camera Apply does nothing.
 */
#include "render/RwGraphicsSettings.h"

#include "core/Serializer.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"

RwGraphicsSettings rwGraphicsSettings;

void RwGraphicsSettings::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RenderWare Settings", name);
    serializer.SerializeFloat("near clip", nearClip);
    serializer.SerializeFloat("far clip low", farClipLow);
    serializer.SerializeFloat("far clip medium", farClipMedium);
    serializer.SerializeFloat("far clip high", farClipHigh);
    serializer.SerializeFloat("view x", viewX);
    serializer.SerializeFloat("view y", viewY);
    serializer.EndSection();
    // Writing changes no values, so the camera needs no update then.
    if (serializer.IsReading()) {
        Apply();
    }
}

void RwGraphicsSettings::Apply() {
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    if (!camera) {
        return;
    }
    camera->SetClipPlanes(nearClip, farClipLow);
    float width = camera->GetWidth(), height = camera->GetHeight();
    float y = viewY;
    if (width > 0 && height > 0) {
        // Corrects for shapes other than 4:3. At 1024 x 768 both ratios are 1.6 and y stays; at
        // 1280 x 720 they are 2 and 1.5, so y grows by a third.
        y = viewY * (width / 640.0f) / (height / 480.0f);
    }
    camera->SetViewWindow(viewX, y);
}

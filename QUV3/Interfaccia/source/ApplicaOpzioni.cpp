// Pushes the options the devices hold into the render settings, the sound device and the input device,
// and corrects the record where the driver cannot honour a switch or no joystick is open.
#include "QUV3base.h"

#include "InputDevice.h"
#include "Kr8_CapacitaGL.h"
#include "SoundDevice.h"

namespace {
constexpr int32_t video_shader = 0x1;
constexpr int32_t video_vbo = 0x2;
constexpr int32_t video_fbo = 0x4;
constexpr int32_t video_compressione = 0x10;
constexpr int32_t passata_ombre = 0x8;

bool tra_zero_e_uno(float v) { return v >= 0.0f && v <= 1.0f; }
}  // namespace

void opzioni::applica()
{
    limita_dimensione_texture(limite_texture);
    // llvmpipe's anisotropic sampler walks a footprint that grows without bound at grazing angles: a frame
    // over the run-off could take minutes or never end. The record keeps the user's level.
    imposta_anisotropia(rasteriser_software() ? 1.0f : anisotropia);
    imposta_compressione_texture((flag_video & video_compressione) != 0);
    imposta_uso_shader((flag_video & video_shader) != 0);
    imposta_uso_vbo((flag_video & video_vbo) != 0);
    imposta_uso_fbo((flag_video & video_fbo) != 0);

    if (!shader_supportati())
        flag_video &= ~video_shader;
    if (!vbo_supportati())
        flag_video &= ~video_vbo;
    if (!fbo_supportati())
        flag_video &= ~video_fbo;
    if (!(flag_video & video_shader))
        passate_render &= ~passata_ombre;  // shadows need shaders

    if (tra_zero_e_uno(volume_menu))
        dispositivo_audio.volume_suoni_2d = volume_menu;
    if (tra_zero_e_uno(volume_posizionale))
        dispositivo_audio.volume_suoni_3d = volume_posizionale;
    dispositivo_audio.imposta_volume_musica(volume_musica);
    dispositivo_audio.imposta_regolazione(suono_piattaforma);
    dispositivo_audio.angoli_altoparlanti[0] = angolo_altoparlante_sx;
    dispositivo_audio.angoli_altoparlanti[1] = angolo_altoparlante_dx;

    if (!dispositivo_input.joystick_presente() && modo_controllo == 1)
        modo_controllo = 0;  // mouse steering
    for (int i = 0; i < numero_comandi; ++i) {
        const impostazione_asse& a = comandi[i].asse;
        dispositivo_input.imposta_controllo(i, a.minimo, a.massimo, a.invertito, a.asse, a.fattore);
    }
    dispositivo_input.imposta_parametro_forza(forma_forza);
}

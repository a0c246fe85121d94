/*
 * The FreeType modules of the browser build: the TrueType driver, the SFNT
 * tables it reads, the auto-hinter and the anti-aliasing renderer, which is
 * all that drawing the TrueType faces of the game takes.  The drivers of
 * other font formats and the other renderers are left out to keep the page
 * small; the modules kept render exactly as in the whole library.
 * tools/web-deps.sh puts this file in place of FreeType's own list,
 * include/freetype/config/ftmodule.h.
 */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)

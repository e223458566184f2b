/* The empty source that carries a precompiled header other targets reuse (zev_reuse_pch). */

import { defineConfig } from 'vitest/config';

// The shells embed dist/ as it is: one document, one script and one style
// sheet under assets/, so everything is bundled into a single chunk.
export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
      },
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['test/**/*.test.ts'],
    restoreMocks: true,
    // A guard against a hung test, not a speed limit: the randomised agreement tests take a few
    // seconds alone and several times that on a loaded or two-core machine.
    testTimeout: 60_000,
  },
});

import holidayJp from '@holiday-jp/holiday_jp';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const HOLIDAY_TABLE = 'virtual:holiday-table';

// Japan's holidays as one text, a line "YYYY-MM-DD name" per day: the package's own table
// is an object literal of some 1,300 entries, more than half the script, which the web view
// parsed and built before the page could start; one string is read in a fraction of that.
function holidayTable(): Plugin {
  const resolved = `\0${HOLIDAY_TABLE}`;
  return {
    name: 'holiday-table',
    resolveId: (id) => (id === HOLIDAY_TABLE ? resolved : null),
    load(id) {
      if (id !== resolved) return null;
      const lines = Object.entries(holidayJp.holidays).map(([date, { name }]) => `${date} ${name}`);
      return `export default ${JSON.stringify(lines.join('\n'))};`;
    },
  };
}

// The shells embed dist/ as it is: one document, one script and one style
// sheet under assets/, so everything is bundled into a single chunk.
export default defineConfig({
  base: '/',
  plugins: [holidayTable()],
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

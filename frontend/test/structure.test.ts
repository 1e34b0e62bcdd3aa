// The page's shape, drawn from its imports: no circle anywhere, the bridge called from the
// controller alone, and views that import neither the bridge's calls nor another view.
import { resolve } from 'node:path';
import madge from 'madge';
import { beforeAll, describe, expect, it } from 'vitest';

const src = resolve(__dirname, '../src');
let graph: Record<string, string[]>;
let circles: string[][];

beforeAll(async () => {
  const drawn = await madge(src, {
    fileExtensions: ['ts'],
    tsConfig: resolve(__dirname, '../tsconfig.build.json'),
    // A type says what crosses between files, not an order in which they run.
    detectiveOptions: { ts: { skipTypeImports: true } },
  });
  graph = drawn.obj();
  circles = drawn.circular();
}, 60_000);

const isView = (file: string) => file.endsWith('_view.ts');
const importers = (target: string) => Object.keys(graph).filter((file) => graph[file]!.includes(target));

describe('the page structure', () => {
  it('has no import cycle', () => {
    expect(Object.keys(graph).length).toBeGreaterThan(30);
    expect(circles).toEqual([]);
  });

  it('calls the backend from the controller alone', () => {
    const callers = importers('bridge/bridge.ts').filter((file) => !file.startsWith('bridge/'));
    expect(callers.length).toBeGreaterThan(0);
    expect(callers.filter((file) => !file.startsWith('app/'))).toEqual([]);
  });

  it('has views that import no other view and no controller module', () => {
    const views = Object.keys(graph).filter(isView);
    expect(views.length).toBeGreaterThan(10);
    const reaching = views.flatMap((view) =>
      graph[view]!.filter((dep) => isView(dep) || dep.startsWith('app/') || dep === 'bridge/bridge.ts').map((dep) => `${view} -> ${dep}`),
    );
    expect(reaching).toEqual([]);
  });

  it('leaves the views registry to the controller', () => {
    expect(importers('app/views.ts').filter((file) => !file.startsWith('app/'))).toEqual([]);
  });
});

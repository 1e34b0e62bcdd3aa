// The part of madge's API the structure test uses; the package ships no types.
declare module 'madge' {
  interface MadgeResult {
    /** Each file, relative to the folder drawn, with the files it imports. */
    obj(): Record<string, string[]>;
    circular(): string[][];
  }
  export default function madge(path: string, config?: Record<string, unknown>): Promise<MadgeResult>;
}

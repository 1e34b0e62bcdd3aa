// Built from @holiday-jp/holiday_jp by the page's build (vite.config.ts): one line
// "YYYY-MM-DD name" per holiday, in date order.
declare module 'virtual:holiday-table' {
  const table: string;
  export default table;
}
